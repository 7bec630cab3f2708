/*
 * Shows a ClientDataset in a read-only table view through a GridProxy, which filters rows by the
 * user's conditions, sorts numeric text codes as numbers, supplies captions and amount formatting,
 * and colours marked rows. A GridFooter under the view shows the filtered row count and per-column
 * sums, and a navigator bar moves the current row and opens the filter dialog. TQkGrid keeps
 * design_, the columns set by code, and state_, the user's arrangement. ApplyColumns pushes state_
 * into the header after every new result, and columns()/SyncFromView read drags and resizes back.
 * Sort and filter are kept by alias and re-resolved to column indexes on each result, so
 * saveLayout and restoreLayout can carry them through an ini file.
 */
#include "QkGrid.h"

#include "ClientHome.h"
#include "IniFile.h"
#include "ReportTemplate.h"
#include "UnDM.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <string>

namespace fleet::client {

namespace {

// Pixel width of the row indicator, used for its size hint, its section size and its fixed width
// alike.
constexpr int kIndicatorWidth = 25;

// IniFile stores std::string; toStdString and fromStdString convert between QString and UTF-8.
std::string Utf8(const QString& text) {
    return text.toStdString();
}

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

/// Index of the column bound to `alias` in a column list; -1 when none is.
int IndexOf(const QList<GridColumn>& columns, const QString& alias) {
    // Aliases compare without case, and the first column with a matching alias wins.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].alias.compare(alias, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

/// The navigator's glyphs, drawn so that the client needs no image files.
QIcon NavigatorIcon(int kind) {
    QIcon icon;
    // One pixmap each for 16, 24 and 32 pixels. The painter is scaled so that every shape is drawn
    // in 16-unit coordinates; at 24 px the scale is 1.5, so the bar at x 3.5 lands at 5.25.
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2f, 0x5f, 0x9a));
        p.scale(size / 16.0, size / 16.0);
        // A left-pointing triangle with its tip at x, its base 5 units to the right, and a height
        // running from 3.5 to 12.5; right() mirrors it.
        const auto left = [&](qreal x) {
            p.drawPolygon(QPolygonF({QPointF(x, 8), QPointF(x + 5, 3.5), QPointF(x + 5, 12.5)}));
        };
        const auto right = [&](qreal x) {
            p.drawPolygon(QPolygonF({QPointF(x + 5, 8), QPointF(x, 3.5), QPointF(x, 12.5)}));
        };
        // Kinds 0 to 5 follow the order of the Move values used by BuildNavigator; any other kind
        // draws the filter funnel.
        switch (kind) {
        case 0: // first
            p.drawRect(QRectF(3.5, 3.5, 1.6, 9));
            left(6);
            break;
        case 1: // prior page
            left(3);
            left(8);
            break;
        case 2: // prior
            left(5.5);
            break;
        case 3: // next
            right(5.5);
            break;
        case 4: // next page
            right(3);
            right(8);
            break;
        case 5: // last
            right(5);
            p.drawRect(QRectF(10.9, 3.5, 1.6, 9));
            break;
        default: { // filter: a funnel
            QPainterPath funnel;
            funnel.moveTo(2, 3);
            funnel.lineTo(14, 3);
            funnel.lineTo(9.3, 8.5);
            funnel.lineTo(9.3, 13.5);
            funnel.lineTo(6.7, 12);
            funnel.lineTo(6.7, 8.5);
            funnel.closeSubpath();
            p.drawPath(funnel);
            break;
        }
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

/// The row indicator: a narrow vertical header that marks the current row with a triangle
/// and never measures its sections' texts.
class IndicatorHeader : public QHeaderView {
public:
    explicit IndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}
    // Sizes are fixed rather than measured from section texts, and the proxy gives the vertical
    // header no text anyway.
    QSize sizeHint() const override { return {kIndicatorWidth, defaultSectionSize()}; }

protected:
    QSize sectionSizeFromContents(int) const override {
        return {kIndicatorWidth, defaultSectionSize()};
    }
    // Draws the plain section with its text cleared, then the triangle on the proxy row that holds
    // the selection model's current index.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        option.text.clear();
        option.position = QStyleOptionHeader::Middle;
        painter->save();
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        // Read at paint time: filtering and sorting move the current row without a signal.
        const QItemSelectionModel* selection = selectionModel();
        if (selection && selection->currentIndex().isValid() &&
            selection->currentIndex().row() == logicalIndex) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0x20, 0x20, 0x20));
            const QPointF c = QRectF(rect).center();
            painter->drawPolygon(
                QPolygonF({QPointF(c.x() - 2.5, c.y() - 4.5), QPointF(c.x() + 3, c.y()),
                           QPointF(c.x() - 2.5, c.y() + 4.5)}));
        }
        painter->restore();
    }
};

} // namespace

// ---- proxy: the user's filter and the captions ---------------------------------------------

/// Filters the dataset's rows by the user's conditions and gives the header the columns'
/// captions.
class GridProxy : public QSortFilterProxyModel {
public:
    // Sorting uses the dataset's SortRole values instead of the display text.
    GridProxy(ClientDataset* data, QObject* parent) : QSortFilterProxyModel(parent), data_(data) {
        // Resolve the filter's columns before this proxy rebuilds itself on a new result:
        // this connection comes first, so it runs first.
        connect(data, &QAbstractItemModel::modelReset, this, [this] {
            Resolve();
            ResolveMark();
        });
        setSourceModel(data);
        setSortRole(ClientDataset::SortRole);
    }

    // Resolve maps the new aliases to column indexes, and invalidateFilter then runs
    // filterAcceptsRow again over every source row.
    void SetConditions(const QList<GridFilterCondition>& conditions) {
        conditions_ = conditions;
        Resolve();
        invalidateFilter();
    }

    void SetCaptions(QHash<int, QString> captions) {
        captions_ = std::move(captions);
        // The signal is sent only when columns exist, because with no columns the range 0 to -1
        // would be empty.
        if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
    void SetMarkColumn(const QString& alias) {
        markAlias_ = alias;
        ResolveMark();
    }

    QString Caption(int column) const {
        const auto it = captions_.constFind(column);
        // A column with no entry in captions_ shows the dataset's field name.
        return it != captions_.constEnd() ? *it : data_->fieldName(column);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return Caption(section);
        // The vertical header gets no display text, so the indicator header shows no row numbers.
        if (orientation == Qt::Vertical && role == Qt::DisplayRole) return {};
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

    // Amounts read with their cents: a money column's float shows at least two decimals
    // (more only where the value has them), as the footer's sums do.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.isValid()) {
            const QModelIndex source = mapToSource(index);
            // Only Float fields whose name IsAmountField accepts are formatted. The raw number
            // comes from SortRole, and a null value falls through to the default display.
            if (data_->fieldType(source.column()) == ClientDataset::FieldType::Float &&
                ClientDataset::IsAmountField(data_->fieldName(source.column()))) {
                const QVariant v = data_->data(source, ClientDataset::SortRole);
                if (v.isValid()) return ClientDataset::FormatAmount(v.toDouble());
            }
        }
        // When a mark column is set, any row whose mark cell has non-blank text gets the marked
        // background and text colours in every cell; markColumn_ -1 turns marking off.
        if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && markColumn_ >= 0 &&
            index.isValid()) {
            const int row = mapToSource(index).row();
            if (!data_->text(row, markColumn_).trimmed().isEmpty())
                return role == Qt::BackgroundRole ? QColor(0xfd, 0xe2, 0xe0)
                                                  : QColor(0xa6, 0x1b, 0x1b);
        }
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    // Codes kept as text sort as numbers when both are whole numbers (1, 2, 10, 11).
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        // Example: "10" and "9" compare as text with "10" first, but both parse here, so 9 sorts
        // before 10. Texts longer than 19 characters are not parsed and use the base comparison.
        // Equal numbers such as "01" and "1" fall back to their text order.
        const QVariant a = left.data(sortRole());
        const QVariant b = right.data(sortRole());
        if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
            const QString x = a.toString().trimmed();
            const QString y = b.toString().trimmed();
            bool xn = false, yn = false;
            const qulonglong xv = x.size() <= 19 ? x.toULongLong(&xn) : 0;
            const qulonglong yv = y.size() <= 19 ? y.toULongLong(&yn) : 0;
            if (xn && yn) return xv != yv ? xv < yv : x < y;
        }
        return QSortFilterProxyModel::lessThan(left, right);
    }

    // Conditions are combined with AND. A condition whose alias has no column in the current
    // result (column -1) is skipped instead of rejecting rows.
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override {
        for (const Resolved& r : resolved_)
            if (r.column >= 0 && !Matches(sourceRow, r)) return false;
        return true;
    }

private:
    // A condition prepared for the current result: the column index, the trimmed value, and the
    // value as a number and as a date when it parses as one.
    struct Resolved {
        int column = -1;
        GridFilterCondition::Op op = GridFilterCondition::Contains;
        QString text;
        bool isNumber = false;
        double number = 0;
        QDate date;
    };

    // Runs when the conditions change and on every model reset, because the same alias can sit at
    // a different index in a new result.
    void Resolve() {
        resolved_.clear();
        for (const GridFilterCondition& c : std::as_const(conditions_)) {
            Resolved r;
            r.column = data_->fieldIndex(c.alias);
            r.op = c.op;
            r.text = c.value.trimmed();
            r.number = r.text.toDouble(&r.isNumber);
            const QDate d = TextToDate(r.text);
            // When TextToDate returns DayZero the text is taken as no date, and r.date stays an
            // invalid QDate.
            if (d != DayZero()) r.date = d;
            resolved_.append(r);
        }
    }

    // Numbers are compared as numbers only when the value parses and the cell holds LongLong or
    // Double, and dates only when a date parsed and the cell holds a date or datetime (a datetime
    // by its date alone). Everything else compares as trimmed text without case. Example: "greater
    // than 100" rejects a Double cell of 99.5, but a text cell "99.5" compares '9' with '1' and
    // passes.
    int Compare(const QVariant& v, const QString& text, const Resolved& r) const {
        const int type = v.typeId();
        if (r.isNumber && (type == QMetaType::LongLong || type == QMetaType::Double)) {
            const double d = v.toDouble();
            return d < r.number ? -1 : (d > r.number ? 1 : 0);
        }
        if (r.date.isValid() && (type == QMetaType::QDate || type == QMetaType::QDateTime)) {
            const QDate d = type == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
            return d < r.date ? -1 : (d > r.date ? 1 : 0);
        }
        return QString::compare(text.trimmed(), r.text, Qt::CaseInsensitive);
    }

    bool Matches(int row, const Resolved& r) const {
        const QVariant v = data_->value(row, r.column);
        // Every operator except the numeric and date comparisons works on the cell as FormatValue
        // renders it.
        const QString text = ClientDataset::FormatValue(v);
        using Op = GridFilterCondition::Op;
        switch (r.op) {
        case Op::Contains:
            // Contains tests the untrimmed text, while StartsWith trims it first; IsEmpty and
            // NotEmpty ignore the condition's value.
            return text.contains(r.text, Qt::CaseInsensitive);
        case Op::StartsWith:
            return text.trimmed().startsWith(r.text, Qt::CaseInsensitive);
        case Op::IsEmpty:
            return text.trimmed().isEmpty();
        case Op::NotEmpty:
            return !text.trimmed().isEmpty();
        case Op::Equal:
            return Compare(v, text, r) == 0;
        case Op::NotEqual:
            return Compare(v, text, r) != 0;
        case Op::Greater:
            return Compare(v, text, r) > 0;
        case Op::GreaterEqual:
            return Compare(v, text, r) >= 0;
        case Op::Less:
            return Compare(v, text, r) < 0;
        case Op::LessEqual:
            return Compare(v, text, r) <= 0;
        }
        // Reached only for an op outside the enumerators, and then the row is accepted.
        return true;
    }

    ClientDataset* data_;
    QList<GridFilterCondition> conditions_;
    QList<Resolved> resolved_;
    QString markAlias_;
    int markColumn_ = -1;

    // Also rerun on each model reset; -1 when no alias is set or the current result lacks that
    // field.
    void ResolveMark() { markColumn_ = markAlias_.isEmpty() ? -1 : data_->fieldIndex(markAlias_); }
    QHash<int, QString> captions_;
};

// ---- footer ----------------------------------------------------------------------------------

/// The strip under the grid: the row count under the first column and the sums of the
/// numeric columns over the rows under the filter, aligned with the grid's columns.
class GridFooter : public QWidget {
public:
    explicit GridFooter(TQkGrid* grid) : QWidget(grid), grid_(grid) {
        setObjectName(QStringLiteral("GridFooter"));
        // One text line plus 8 pixels of padding.
        setFixedHeight(fontMetrics().height() + 8);
    }

    // Sums are recomputed lazily: this only marks them stale, and the next Text call runs Compute.
    void Invalidate() {
        dirty_ = true;
        update();
    }

    void SetCountFormat(const QString& format) {
        countFormat_ = format;
        update();
    }

    QString Text(int column, const QList<int>& visible) const {
        // The first visible column shows the count format, with "%1" replaced by the filtered row
        // count, so 42 passing rows put 42 there. With an empty format that column shows its sum
        // instead.
        if (!visible.isEmpty() && visible.first() == column && !countFormat_.isEmpty())
            return QString(countFormat_)
                .replace(QStringLiteral("%1"), QString::number(grid_->rowCount()));
        Compute();
        const auto it = sums_.constFind(column);
        // Columns that are not summed give an empty string; Integer fields are formatted without
        // decimals.
        if (it == sums_.constEnd()) return {};
        return FormatNumber(*it, formats_.value(column),
                            grid_->dataset().fieldType(column) ==
                                ClientDataset::FieldType::Integer);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xee, 0xf2, 0xf7));
        p.setPen(QColor(0xb7, 0xc5, 0xd6));
        p.drawLine(0, 0, width(), 0);
        QTableView* view = grid_->view();
        QHeaderView* header = view->horizontalHeader();
        const QRect port = view->viewport()->geometry();
        // Converts header viewport positions into footer coordinates: with the view at x 0, the
        // viewport at x 25 (past the indicator) and the footer at x 0, the offset is 25. The clip
        // keeps cells scrolled left out of the indicator's strip.
        const int offset = view->geometry().x() + port.x() - geometry().x();
        p.setClipRect(QRect(offset, 0, port.width(), height()));
        const QList<int> visible = grid_->visibleColumns();
        if (visible.isEmpty()) return;
        const auto left = [&](int column) {
            return offset + header->sectionViewportPosition(column);
        };
        const auto right = [&](int column) { return left(column) + header->sectionSize(column); };
        // The count spans the cells beside it until it fits, so that a narrow first column
        // never cuts it; a sum under a spanned cell is left out.
        const QString count = Text(visible.first(), visible);
        // Example: the first column spans 25 to 85 and the count text is 90 px wide, so needed is
        // 123. If the next column is 80 px wide, countEnd grows to 165, spanned becomes 1, and
        // that column's sum is not drawn.
        const int needed = left(visible.first()) + 8 + p.fontMetrics().horizontalAdvance(count);
        int countEnd = right(visible.first());
        qsizetype spanned = 0;
        while (countEnd < needed && spanned + 1 < visible.size())
            countEnd = right(visible[++spanned]);
        for (qsizetype i = 0; i < visible.size(); ++i) {
            const int column = visible[i];
            const int x = left(column);
            const int w = header->sectionSize(column);
            // Columns lying wholly outside the viewport are skipped.
            if (x + w < offset || x > offset + port.width()) continue;
            p.setPen(QColor(0xd3, 0xdb, 0xe5));
            // Divider lines are drawn only from the last spanned column onward, so no divider cuts
            // through the count.
            if (i >= spanned) p.drawLine(x + w - 1, 1, x + w - 1, height());
            if (i > 0 && i <= spanned) continue;
            const QString text = i == 0 ? count : Text(column, visible);
            if (text.isEmpty()) continue;
            p.setPen(palette().color(QPalette::WindowText));
            if (i == 0) {
                p.drawText(QRect(x + 4, 1, countEnd - x - 8, height() - 1),
                           Qt::AlignVCenter | Qt::AlignLeft, text);
                continue;
            }
            const QRect cell(x + 4, 1, w - 8, height() - 1);
            // Sums are right-aligned and cut with an ellipsis when the cell is too narrow.
            p.drawText(cell, Qt::AlignVCenter | Qt::AlignRight,
                       p.fontMetrics().elidedText(text, Qt::ElideRight, cell.width()));
        }
    }

private:
    void Compute() const {
        if (!dirty_) return;
        dirty_ = false;
        sums_.clear();
        formats_.clear();
        const ClientDataset& data = grid_->dataset();
        // Numeric fields are summed unless a GridColumn for them has sum off; numeric fields with
        // no GridColumn at all are summed too. The footer format comes from the matching
        // GridColumn where there is one.
        const QList<GridColumn> columns = grid_->columns();
        QList<int> summed;
        for (int c = 0; c < data.columnCount(); ++c) {
            if (!data.isNumeric(c)) continue;
            const int i = IndexOf(columns, data.fieldName(c));
            if (i >= 0 && !columns[i].sum) continue;
            summed.append(c);
            sums_.insert(c, 0.0);
            if (i >= 0) formats_.insert(c, columns[i].footer);
        }
        if (summed.isEmpty()) return;
        const QAbstractItemModel* model = grid_->visibleModel();
        const int rows = model->rowCount();
        // Only rows that pass the filter are added, each mapped back to its dataset row; a value
        // that does not convert adds 0.
        for (int r = 0; r < rows; ++r) {
            const int source = grid_->sourceRow(r);
            for (int c : std::as_const(summed))
                sums_[c] += data.value(source, c).toDouble();
        }
    }

    TQkGrid* grid_;
    // These members are mutable because Compute fills them from the const Text.
    mutable bool dirty_ = true;
    mutable QHash<int, double> sums_;
    mutable QHash<int, QString> formats_;
    QString countFormat_ = QStringLiteral("总计：%1条");
};

// ---- the grid --------------------------------------------------------------------------------

QString FilterOpText(GridFilterCondition::Op op) {
    using Op = GridFilterCondition::Op;
    // These texts label the operators both in the dialog's combo box and in the filter bar.
    switch (op) {
    case Op::Contains:
        return QStringLiteral("包含");
    case Op::Equal:
        return QStringLiteral("等于");
    case Op::NotEqual:
        return QStringLiteral("不等于");
    case Op::Greater:
        return QStringLiteral("大于");
    case Op::GreaterEqual:
        return QStringLiteral("大于等于");
    case Op::Less:
        return QStringLiteral("小于");
    case Op::LessEqual:
        return QStringLiteral("小于等于");
    case Op::StartsWith:
        return QStringLiteral("开头是");
    case Op::IsEmpty:
        return QStringLiteral("为空");
    case Op::NotEmpty:
        return QStringLiteral("不为空");
    }
    return {};
}

TQkGrid::TQkGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cxGrid1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    proxy_ = new GridProxy(&data_, this);
    view_->setModel(proxy_);
    // The view is read-only with single whole-row selection; every change goes through the
    // dataset.
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setAlternatingRowColors(true);
    view_->setWordWrap(false);
    view_->setCornerButtonEnabled(false);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setStyleSheet(
        QStringLiteral("QTableView { gridline-color: #d8dee6; alternate-background-color: #f4f8fc; "
                       "selection-background-color: #3d7cc9; selection-color: #ffffff; }"));

    // Rows of one height, never measured: a result of any length scrolls at once.
    auto* indicator = new IndicatorHeader(view_);
    // Every row has the same fixed height set here, so rows are never measured.
    view_->setVerticalHeader(indicator);
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setMinimumSectionSize(1);
    indicator->setDefaultSectionSize(fontMetrics().height() + 6);
    indicator->setFixedWidth(kIndicatorWidth);

    QHeaderView* header = view_->horizontalHeader();
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Sorting starts off (section -1), and a clearable indicator lets the header return to the
    // source order.
    header->setSortIndicatorClearable(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    view_->setSortingEnabled(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(view_, 1);

    footer_ = new GridFooter(this);
    layout->addWidget(footer_);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("GridNavigator"));
    BuildNavigator(bar);
    layout->addWidget(bar);

    // After each new result, the aliases are applied again to the new indexes, the sums are marked
    // stale and the first row becomes current. The handler is connected to the proxy, which resets
    // after its source.
    connect(proxy_, &QAbstractItemModel::modelReset, this, [this] {
        ApplyColumns();
        ApplySort();
        footer_->Invalidate();
        if (rowCount() > 0) setCurrentRow(0);
    });
    // Inserted or removed rows and layout changes from sorting or filtering all change which rows
    // are summed.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(proxy_, signal, footer_, [this] { footer_->Invalidate(); });
    connect(proxy_, &QAbstractItemModel::layoutChanged, footer_, [this] { footer_->Invalidate(); });
    // Resizing, moving or scrolling columns only repaints the footer; the sums stay valid.
    connect(header, &QHeaderView::sectionResized, footer_, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, footer_, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::geometriesChanged, footer_, qOverload<>(&QWidget::update));
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_,
            qOverload<>(&QWidget::update));
    // Records the user's sort by alias so that it survives results with a different column order.
    // Changes made while applying_ is set come from ApplyColumns or ApplySort and are ignored.
    connect(header, &QHeaderView::sortIndicatorChanged, this,
            [this](int logical, Qt::SortOrder order) {
                if (applying_) return;
                sortAlias_ = logical >= 0 ? data_.fieldName(logical) : QString();
                sortOrder_ = order;
            });
    connect(header, &QWidget::customContextMenuRequested, this, &TQkGrid::ShowHeaderMenu);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, indicator] {
                indicator->viewport()->update();
                emit currentRowChanged(currentSourceRow());
            });
    connect(view_, &QAbstractItemView::doubleClicked, this, [this] { emit rowDoubleClicked(); });
}

TQkGrid::~TQkGrid() {
    // The view goes before the proxy and the dataset it shows.
    view_->selectionModel()->disconnect(this);
    proxy_->disconnect(this);
}

void TQkGrid::BuildNavigator(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 1, 4, 1);
    row->setSpacing(1);
    static const char* const kHints[] = {"首记录",   "页首记录", "上一记录",
                                         "下一记录", "页尾记录", "尾记录"};
    static const char* const kNames[] = {"NavFirst", "NavPriorPage", "NavPrior",
                                         "NavNext",  "NavNextPage",  "NavLast"};
    // Button i is cast to Move, so kHints, kNames and the icon kinds 0 to 5 must follow the order
    // of the Move values. NoFocus leaves keyboard focus in the table.
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(kNames[i]));
        b->setIcon(NavigatorIcon(i));
        b->setToolTip(QString::fromUtf8(kHints[i]));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(16, 16));
        connect(b, &QToolButton::clicked, this, [this, i] { MoveRecord(static_cast<Move>(i)); });
        nav_[i] = b;
        row->addWidget(b);
    }
    row->addSpacing(8);
    filterButton_ = new QToolButton(bar);
    filterButton_->setObjectName(QStringLiteral("NavFilter"));
    filterButton_->setIcon(NavigatorIcon(6));
    filterButton_->setToolTip(QStringLiteral("定制过滤"));
    filterButton_->setAutoRaise(true);
    filterButton_->setFocusPolicy(Qt::NoFocus);
    filterButton_->setIconSize(QSize(16, 16));
    connect(filterButton_, &QToolButton::clicked, this, &TQkGrid::ShowFilterDialog);
    row->addWidget(filterButton_);
    row->addSpacing(8);

    filterLabel_ = new QLabel(bar);
    filterLabel_->setObjectName(QStringLiteral("FilterText"));
    filterLabel_->setStyleSheet(QStringLiteral("color: #1d4f8f;"));
    row->addWidget(filterLabel_, 1);
    clearFilterButton_ = new QToolButton(bar);
    clearFilterButton_->setObjectName(QStringLiteral("ClearFilter"));
    clearFilterButton_->setText(QStringLiteral("清除过滤"));
    clearFilterButton_->setAutoRaise(true);
    clearFilterButton_->setFocusPolicy(Qt::NoFocus);
    connect(clearFilterButton_, &QToolButton::clicked, this, &TQkGrid::clearFilter);
    row->addWidget(clearFilterButton_);
    // Hides the clear button and empties the label until a filter exists.
    UpdateFilterBar();
}

QAbstractItemModel* TQkGrid::visibleModel() const {
    // Rows come in filtered and sorted order; sourceRow maps a row back to the dataset.
    return proxy_;
}

void TQkGrid::setMarkColumn(const QString& alias) {
    proxy_->SetMarkColumn(alias);
}

void TQkGrid::setTag(int tag) {
    tag_ = tag;
    // Tag 1 makes ApplyColumns add every result field, even when design columns exist.
    if (data_.isActive()) ApplyColumns();
}

QList<int> TQkGrid::visibleColumns() const {
    QList<int> columns;
    const QHeaderView* header = view_->horizontalHeader();
    // Gives logical indexes in on-screen order, skipping hidden sections and any index beyond the
    // dataset's columns.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (logical >= 0 && logical < data_.columnCount() && !header->isSectionHidden(logical))
            columns.append(logical);
    }
    return columns;
}

QString TQkGrid::columnCaption(int sourceColumn) const {
    return proxy_->Caption(sourceColumn);
}

int TQkGrid::FirstVisibleColumn() const {
    const QList<int> columns = visibleColumns();
    // Falls back to column 0 when no column is visible.
    return columns.isEmpty() ? 0 : columns.first();
}

// ---- columns ---------------------------------------------------------------------------------

void TQkGrid::setColumns(const QList<GridColumn>& columns) {
    // Overwrites both the design and the user's arrangement, so earlier drags, widths and
    // visibility are lost.
    design_ = columns;
    state_ = columns;
    if (data_.isActive()) ApplyColumns();
    footer_->Invalidate();
}

QList<GridColumn> TQkGrid::columns() const {
    // Without a result the stored arrangement is returned unchanged. Otherwise entries follow the
    // header's visual order and take their visibility from it, and their width only while shown.
    // Entries the result lacks go last. Example: with state_ A, B, C, a result holding only A and
    // C, and C dragged first, the list is C, A, B.
    if (!data_.isActive()) return state_;
    const QHeaderView* header = view_->horizontalHeader();
    QList<GridColumn> shown;
    QList<bool> seen(state_.size(), false);
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        const int i = IndexOf(state_, data_.fieldName(logical));
        if (i < 0 || seen[i]) continue;
        seen[i] = true;
        GridColumn c = state_[i];
        c.visible = !header->isSectionHidden(logical);
        if (c.visible) c.width = header->sectionSize(logical);
        shown.append(c);
    }
    for (int i = 0; i < state_.size(); ++i)
        if (!seen[i]) shown.append(state_[i]);
    return shown;
}

void TQkGrid::SyncFromView() {
    // Call this before changing state_, so that the user's drags and resizes are not overwritten
    // by the older stored values.
    state_ = columns();
}

void TQkGrid::setColumnVisible(const QString& alias, bool visible) {
    SyncFromView();
    const int i = IndexOf(state_, alias);
    // An alias with no entry changes nothing, although the view's arrangement has already been
    // synced.
    if (i < 0) return;
    state_[i].visible = visible;
    if (data_.isActive()) ApplyColumns();
    footer_->Invalidate();
}

void TQkGrid::ApplyColumns() {
    applying_ = true;
    QHeaderView* header = view_->horizontalHeader();
    const int n = data_.columnCount();
    // With tag 1 or no design columns, every result field missing from state_ gets a default entry
    // of width 100 at the end.
    const bool followQuery = tag_ == 1 || design_.isEmpty();
    if (followQuery) {
        for (int c = 0; c < n; ++c)
            if (IndexOf(state_, data_.fieldName(c)) < 0)
                state_.append({data_.fieldName(c), {}, 100, true, true});
    }
    QHash<int, QString> captions;
    int position = 0;
    for (const GridColumn& column : std::as_const(state_)) {
        const int logical = data_.fieldIndex(column.alias);
        // Fields the result lacks are skipped. A second entry for the same field (aliases match
        // without case) is skipped because its index is already in captions.
        if (logical < 0 || captions.contains(logical)) continue;
        // Sections are moved one by one into positions 0, 1, 2, ... in state_ order.
        header->moveSection(header->visualIndex(logical), position++);
        // Each section is shown, given its width (100 when none is set), and then hidden if its
        // entry is not visible.
        view_->setColumnHidden(logical, false);
        view_->setColumnWidth(logical, column.width > 0 ? column.width : 100);
        view_->setColumnHidden(logical, !column.visible);
        captions.insert(logical, column.caption.isEmpty() ? column.alias : column.caption);
    }
    // Result fields that no entry names stay hidden.
    for (int c = 0; c < n; ++c)
        if (!captions.contains(c)) view_->setColumnHidden(c, true);
    proxy_->SetCaptions(std::move(captions));
    applying_ = false;
    footer_->update();
}

void TQkGrid::ApplySort() {
    applying_ = true;
    // A sort alias missing from the result gives -1, which clears the sort.
    const int logical = sortAlias_.isEmpty() ? -1 : data_.fieldIndex(sortAlias_);
    view_->horizontalHeader()->setSortIndicator(logical, sortOrder_);
    applying_ = false;
}

void TQkGrid::ShowHeaderMenu(const QPoint& pos) {
    SyncFromView();
    QMenu menu(this);
    // Counts the visible entries present in the result, so that the last one cannot be unchecked.
    int shown = 0;
    for (const GridColumn& c : std::as_const(state_))
        if (c.visible && data_.fieldIndex(c.alias) >= 0) ++shown;
    for (const GridColumn& c : std::as_const(state_)) {
        // Entries whose field the current result lacks are left out of the menu; with no result
        // all entries are listed.
        if (data_.isActive() && data_.fieldIndex(c.alias) < 0) continue;
        QAction* a = menu.addAction(c.caption.isEmpty() ? c.alias : c.caption);
        a->setCheckable(true);
        a->setChecked(c.visible);
        a->setEnabled(!(c.visible && shown <= 1)); // one column always stays
        const QString alias = c.alias;
        connect(a, &QAction::toggled, this,
                [this, alias](bool on) { setColumnVisible(alias, on); });
    }
    menu.exec(view_->horizontalHeader()->mapToGlobal(pos));
}

// ---- rows ------------------------------------------------------------------------------------

int TQkGrid::rowCount() const {
    // Counts the rows passing the filter, not the dataset's rows.
    return proxy_->rowCount();
}

int TQkGrid::currentRow() const {
    const QModelIndex current = view_->selectionModel()->currentIndex();
    // Gives a proxy row, or -1 when no row is current.
    return current.isValid() ? current.row() : -1;
}

int TQkGrid::currentSourceRow() const {
    return sourceRow(currentRow());
}

int TQkGrid::sourceRow(int row) const {
    // Out-of-range rows, -1 included, give -1.
    if (row < 0 || row >= proxy_->rowCount()) return -1;
    return proxy_->mapToSource(proxy_->index(row, 0)).row();
}

void TQkGrid::setCurrentRow(int row) {
    // Any row out of range clears the current index.
    if (row < 0 || row >= proxy_->rowCount()) {
        view_->selectionModel()->clearCurrentIndex();
        return;
    }
    const QModelIndex current = view_->selectionModel()->currentIndex();
    int column = current.isValid() ? current.column() : -1;
    // Keeps the current column if it is still shown, so moving rows does not scroll sideways;
    // otherwise the first visible column is used.
    if (column < 0 || view_->isColumnHidden(column)) column = FirstVisibleColumn();
    const QModelIndex index = proxy_->index(row, column);
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    view_->scrollTo(index);
}

bool TQkGrid::setCurrentSourceRow(int sourceRow) {
    if (sourceRow < 0 || sourceRow >= data_.rowCount()) return false;
    const QModelIndex index = proxy_->mapFromSource(data_.index(sourceRow, 0));
    // Gives false when the filter hides that dataset row.
    if (!index.isValid()) return false;
    setCurrentRow(index.row());
    return true;
}

void TQkGrid::MoveRecord(Move move) {
    const int rows = rowCount();
    if (rows == 0) return;
    const int height = view_->verticalHeader()->defaultSectionSize();
    // One page is the number of rows that fit the viewport, less one, and at least 1; a 300 px
    // viewport with 20 px rows gives 14.
    const int page = qMax(1, view_->viewport()->height() / qMax(1, height) - 1);
    const int row = currentRow();
    int target = row;
    switch (move) {
    case Move::First:
        target = 0;
        break;
    case Move::PriorPage:
        target = row - page;
        break;
    case Move::Prior:
        target = row - 1;
        break;
    case Move::Next:
        target = row + 1;
        break;
    case Move::NextPage:
        target = row + page;
        break;
    case Move::Last:
        target = rows - 1;
        break;
    }
    // With no current row, row is -1, so Next goes to 0 and Prior clamps from -2 to 0.
    setCurrentRow(qBound(0, target, rows - 1));
}

QToolButton* TQkGrid::NavigatorButton(Move move) const {
    return nav_[static_cast<int>(move)];
}

// ---- filter ----------------------------------------------------------------------------------

void TQkGrid::setFilter(const QList<GridFilterCondition>& conditions) {
    const int before = currentSourceRow();
    filter_ = conditions;
    proxy_->SetConditions(filter_);
    // The indicator is repainted by hand because filtering moves the current row without a signal.
    view_->verticalHeader()->viewport()->update();
    UpdateFilterBar();
    footer_->Invalidate();
    // When filtering drops the current row, the same dataset row is chosen again if it still
    // passes; otherwise the first row is chosen.
    if (currentRow() < 0 && rowCount() > 0 && !setCurrentSourceRow(before)) setCurrentRow(0);
    emit filterChanged();
}

QString TQkGrid::filterText() const {
    QStringList parts;
    for (const GridFilterCondition& c : filter_) {
        const int i = IndexOf(state_, c.alias);
        // Labels each condition with its column caption, or its alias when there is none. The
        // empty tests show no value, and the others quote theirs, so a Contains condition on NAME
        // with value x reads NAME 包含 "x".
        const QString caption =
            i >= 0 && !state_[i].caption.isEmpty() ? state_[i].caption : c.alias;
        QString part = caption + QLatin1Char(' ') + FilterOpText(c.op);
        if (c.op != GridFilterCondition::IsEmpty && c.op != GridFilterCondition::NotEmpty)
            part += QStringLiteral(" \"%1\"").arg(c.value);
        parts.append(part);
    }
    return parts.join(QStringLiteral(" 并且 "));
}

void TQkGrid::UpdateFilterBar() {
    const bool on = !filter_.isEmpty();
    filterLabel_->setText(on ? QStringLiteral("过滤：") + filterText() : QString());
    // The tooltip repeats the label, so the full text can be read when the label is cut off.
    filterLabel_->setToolTip(filterLabel_->text());
    clearFilterButton_->setVisible(on);
    // The button's checked state mirrors whether a filter is set.
    filterButton_->setCheckable(true);
    filterButton_->setChecked(on);
}

void TQkGrid::ShowFilterDialog() {
    SyncFromView();
    QList<QPair<QString, QString>> choices;
    // Offers only visible columns present in the current result. A saved condition on any other
    // column shows as an empty row in the dialog and is dropped on OK.
    for (const GridColumn& c : std::as_const(state_)) {
        if (data_.isActive() && data_.fieldIndex(c.alias) < 0) continue;
        if (!c.visible) continue;
        choices.append({c.alias, c.caption.isEmpty() ? c.alias : c.caption});
    }
    TGridFilterDialog dialog(choices, filter_, this);
    if (dialog.exec() == QDialog::Accepted) setFilter(dialog.Conditions());
    // Clicking the checkable button toggled it, so the bar is refreshed even after Cancel to
    // restore the checked state.
    UpdateFilterBar();
}

// ---- footer ----------------------------------------------------------------------------------

QString TQkGrid::footerText(int sourceColumn) const {
    // Passes the visible columns so that the first visible column gets the count text.
    return footer_->Text(sourceColumn, visibleColumns());
}

void TQkGrid::setCountFormat(const QString& format) {
    footer_->SetCountFormat(format);
}

QWidget* TQkGrid::Footer() const {
    return footer_;
}

// ---- layout ----------------------------------------------------------------------------------

QString TQkGrid::LayoutFile(const QString& formName) {
    // One ini file per form, named after the form, inside the grid-layout folder under HomePath.
    return HomePath(QString::fromUtf16(kGridiniFolder)) + QLatin1Char('/') + formName +
           QStringLiteral(".ini");
}

bool TQkGrid::saveLayout(const QString& path) const {
    try {
        fleet::IniFile ini;
        const QList<GridColumn> cols = columns();
        // Columns are written in on-screen order as Column0, Column1 and so on. Filter ops are
        // stored as their integer values, so restoring depends on the enumerator order staying the
        // same.
        ini.setValue("Columns", "Count", std::to_string(cols.size()));
        for (int i = 0; i < cols.size(); ++i) {
            const std::string section = "Column" + std::to_string(i);
            ini.setValue(section, "Alias", Utf8(cols[i].alias));
            ini.setValue(section, "Width", std::to_string(cols[i].width));
            ini.setValue(section, "Visible", cols[i].visible ? "1" : "0");
        }
        ini.setValue("Filter", "Count", std::to_string(filter_.size()));
        for (int i = 0; i < filter_.size(); ++i) {
            const std::string section = "Filter" + std::to_string(i);
            ini.setValue(section, "Alias", Utf8(filter_[i].alias));
            ini.setValue(section, "Op", std::to_string(static_cast<int>(filter_[i].op)));
            ini.setValue(section, "Value", Utf8(filter_[i].value));
        }
        ini.setValue("Sort", "Alias", Utf8(sortAlias_));
        ini.setValue("Sort", "Order", sortOrder_ == Qt::DescendingOrder ? "1" : "0");
        ini.save(QFile::encodeName(path).toStdString());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TQkGrid::restoreLayout(const QString& path) {
    // A missing or unreadable file gives false and leaves the grid as it was.
    if (!QFile::exists(path)) return false;
    fleet::IniFile ini;
    try {
        ini.load(QFile::encodeName(path).toStdString());
    } catch (const std::exception&) {
        return false;
    }
    // Gives the fallback when the key is missing or is not an integer.
    const auto number = [&](const std::string& section, const char* key, int fallback) {
        bool ok = false;
        const int n = FromUtf8(ini.value(section, key)).toInt(&ok);
        return ok ? n : fallback;
    };
    const bool followQuery = tag_ == 1 || design_.isEmpty();
    if (ini.contains("Columns", "Count")) {
        QList<GridColumn> restored;
        const int count = number("Columns", "Count", 0);
        for (int i = 0; i < count; ++i) {
            const std::string section = "Column" + std::to_string(i);
            const QString alias = FromUtf8(ini.value(section, "Alias")).trimmed();
            // Blank aliases and repeats are skipped. Aliases missing from the design are kept only
            // when the columns follow the query.
            if (alias.isEmpty() || IndexOf(restored, alias) >= 0) continue;
            const int d = IndexOf(design_, alias);
            if (d < 0 && !followQuery) continue;
            // Caption and sum come from the design entry; only width, at least 8 pixels, and
            // visibility come from the file.
            GridColumn c = d >= 0 ? design_[d] : GridColumn{alias, {}, 100, true, true};
            c.width = qMax(8, number(section, "Width", c.width));
            c.visible = number(section, "Visible", c.visible ? 1 : 0) != 0;
            restored.append(c);
        }
        // Design columns the file does not name are appended at the end, so they still appear.
        for (const GridColumn& c : std::as_const(design_))
            if (IndexOf(restored, c.alias) < 0) restored.append(c);
        // A file without a Columns/Count key leaves state_ as it is.
        state_ = restored;
    }
    QList<GridFilterCondition> conditions;
    const int filters = number("Filter", "Count", 0);
    for (int i = 0; i < filters; ++i) {
        const std::string section = "Filter" + std::to_string(i);
        GridFilterCondition c;
        c.alias = FromUtf8(ini.value(section, "Alias")).trimmed();
        const int op = number(section, "Op", 0);
        // Filters with a blank alias or an op outside Contains through NotEmpty are skipped; the
        // value is kept untrimmed.
        if (c.alias.isEmpty() || op < GridFilterCondition::Contains ||
            op > GridFilterCondition::NotEmpty)
            continue;
        c.op = static_cast<GridFilterCondition::Op>(op);
        c.value = FromUtf8(ini.value(section, "Value"));
        conditions.append(c);
    }
    sortAlias_ = FromUtf8(ini.value("Sort", "Alias")).trimmed();
    sortOrder_ = number("Sort", "Order", 0) == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (data_.isActive()) {
        ApplyColumns();
        ApplySort();
    }
    // setFilter runs even when the file has no filters, so an earlier filter is cleared and the
    // filter bar is updated.
    setFilter(conditions);
    return true;
}

// ---- the filter dialog ---------------------------------------------------------------------

TGridFilterDialog::TGridFilterDialog(const QList<QPair<QString, QString>>& columns,
                                     const QList<GridFilterCondition>& conditions, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TGridFilterDialog"));
    setWindowTitle(QStringLiteral("定制过滤"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("列")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("条件")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("值")), 0, 2);
    for (int i = 0; i < kRows; ++i) {
        Column[i] = new QComboBox(this);
        Column[i]->setObjectName(QStringLiteral("FilterColumn%1").arg(i));
        // The leading empty item, with an empty alias as its data, means the row sets no
        // condition.
        Column[i]->addItem(QString(), QString());
        for (const auto& [alias, caption] : columns)
            Column[i]->addItem(caption, alias);
        Column[i]->setMinimumWidth(130);
        Op[i] = new QComboBox(this);
        Op[i]->setObjectName(QStringLiteral("FilterOp%1").arg(i));
        for (int op = GridFilterCondition::Contains; op <= GridFilterCondition::NotEmpty; ++op)
            Op[i]->addItem(FilterOpText(static_cast<GridFilterCondition::Op>(op)), op);
        Value[i] = new QLineEdit(this);
        Value[i]->setObjectName(QStringLiteral("FilterValue%1").arg(i));
        Value[i]->setMinimumWidth(160);
        // Conditions fill rows in order, and those beyond kRows are not shown. An alias not among
        // the choices selects the empty item, so that condition is dropped on OK.
        if (i < conditions.size()) {
            const int c = Column[i]->findData(conditions[i].alias);
            Column[i]->setCurrentIndex(c < 0 ? 0 : c);
            Op[i]->setCurrentIndex(Op[i]->findData(static_cast<int>(conditions[i].op)));
            Value[i]->setText(conditions[i].value);
        }
        // The value box is disabled for IsEmpty and NotEmpty; the call right after sets the
        // initial state.
        const auto needsValue = [this, i] {
            const int op = Op[i]->currentData().toInt();
            Value[i]->setEnabled(op != GridFilterCondition::IsEmpty &&
                                 op != GridFilterCondition::NotEmpty);
        };
        connect(Op[i], &QComboBox::currentIndexChanged, this, needsValue);
        needsValue();
        grid->addWidget(Column[i], i + 1, 0);
        grid->addWidget(Op[i], i + 1, 1);
        grid->addWidget(Value[i], i + 1, 2);
    }
    auto* note = new QLabel(QStringLiteral("各条件须同时满足；未选择列的行不参与过滤。"));
    note->setStyleSheet(QStringLiteral("color: #5a6b82;"));

    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnClear = new QPushButton(QStringLiteral("清除过滤"), this);
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {BtnOK, BtnClear, BtnCancel}) {
        // No button is auto-default and OK is the default, so Enter in a value box accepts the
        // dialog.
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        buttons->addWidget(b);
    }
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Empties every row and accepts, so Conditions() returns an empty list and the grid's filter
    // is cleared.
    connect(BtnClear, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < kRows; ++i) {
            Column[i]->setCurrentIndex(0);
            Value[i]->clear();
        }
        accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addLayout(buttons);
}

QList<GridFilterCondition> TGridFilterDialog::Conditions() const {
    QList<GridFilterCondition> conditions;
    for (int i = 0; i < kRows; ++i) {
        const QString alias = Column[i]->currentData().toString();
        // Rows without a column are skipped. Values are trimmed, and a disabled value box still
        // hands over its text, which the empty tests ignore.
        if (alias.isEmpty()) continue;
        GridFilterCondition c;
        c.alias = alias;
        c.op = static_cast<GridFilterCondition::Op>(Op[i]->currentData().toInt());
        c.value = Value[i]->text().trimmed();
        conditions.append(c);
    }
    return conditions;
}

} // namespace fleet::client
