/*
 * Shows one vehicle's or one driver's month. The option combo decides which pick field is visible,
 * and the year and month default to the business date on the first show. The query sends the
 * chosen subject, the month, the user and the business date to prTCLGZT_Sel. The grid's columns
 * are made from whatever fields the answer holds, and the print layout name from TemplateFor is
 * stored as the grid's help keyword. F1, F3, F4 and F12 click the toolbar buttons.
 */
#include "FrCLGZT.h"

#include "HelpWindow.h"
#include "ListScreen.h"
#include "LookupEdit.h"
#include "QkGrid.h"
#include "QkPrint.h"
#include "Session.h"
#include "UnDM.h"
#include "ValueCombo.h"
#include "common/PickerCatalogue.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace fleet::client {

ScreenFactory TFrCLGZT::Factory() {
    ScreenFactory factory;
    factory.kind = ScreenKind::Page;
    factory.create = [](QWidget* parent) -> QWidget* { return new TFrCLGZT(parent); };
    return factory;
}

TFrCLGZT::TFrCLGZT(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrCLGZT"));
    setWindowTitle(QStringLiteral("任务详情"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QFrame* panel = ToolbarPanel(this);
    auto* bar = new QHBoxLayout(panel);
    bar->setContentsMargins(8, 6, 8, 6);
    const auto label = [&](const QString& text) {
        auto* l = new QLabel(text, panel);
        bar->addWidget(l);
        return l;
    };
    label(QStringLiteral("查询选项:"));
    ELX = new TValueCombo(panel);
    ELX->setObjectName(QStringLiteral("ELX"));
    // "1" and "2" are the values OptionChanged and SbQueryClick compare against, and the first
    // argument sent to prTCLGZT_Sel.
    ELX->setItems({{QStringLiteral("车辆详情"), QStringLiteral("1")},
                   {QStringLiteral("驾驶员详情"), QStringLiteral("2")}},
                  QStringLiteral("1"));
    bar->addWidget(ELX);
    vehicleLabel_ = label(QStringLiteral("车 牌 号:"));
    ECPH = UsePicker(new TLookupEdit(panel), Picker::Vehicle);
    ECPH->setObjectName(QStringLiteral("ECPH"));
    ECPH->setMinimumWidth(130);
    bar->addWidget(ECPH);
    driverLabel_ = label(QStringLiteral("驾 驶 员:"));
    EJSY = UsePicker(new TLookupEdit(panel), Picker::Driver);
    EJSY->setObjectName(QStringLiteral("EJSY"));
    EJSY->setMinimumWidth(130);
    bar->addWidget(EJSY);
    label(QStringLiteral("查询年:"));
    EYear = new QSpinBox(panel);
    EYear->setObjectName(QStringLiteral("EYear"));
    EYear->setRange(1900, 9999);
    bar->addWidget(EYear);
    label(QStringLiteral("查询月:"));
    EMonth = new TValueCombo(panel);
    EMonth->setObjectName(QStringLiteral("EMonth"));
    QList<ComboItem> months;
    // Values are zero-padded to two digits (3 gives "03") so they match the month value built in
    // showEvent.
    for (int m = 1; m <= 12; ++m)
        months.append(
            {QStringLiteral("%1月").arg(m), QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'))});
    EMonth->setItems(months, QStringLiteral("01"));
    bar->addWidget(EMonth);
    SbQuery = ToolbarButton(panel, QStringLiteral("SbQuery"), QStringLiteral("查询[F3]"),
                            QStringLiteral("查"));
    SbPrint = ToolbarButton(panel, QStringLiteral("SbPrint"), QStringLiteral("打印[F12]"),
                            QStringLiteral("印"));
    SbHelp = ToolbarButton(panel, QStringLiteral("SbHelp"), QStringLiteral("帮助[F1]"),
                           QStringLiteral("帮"));
    SbClose = ToolbarButton(panel, QStringLiteral("SbClose"), QStringLiteral("退出[F4]"),
                            QStringLiteral("退"));
    for (QToolButton* b : {SbQuery, SbPrint, SbHelp, SbClose})
        bar->addWidget(b);
    bar->addStretch(1);
    layout->addWidget(panel);

    cxGrid1 = new TQkGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setTag(1);
    cxGrid1->setHint(QStringLiteral("任务详情"));
    layout->addWidget(cxGrid1, 1);

    // Every option change swaps which pick field and label are shown.
    connect(ELX, &QComboBox::currentIndexChanged, this, [this] { OptionChanged(); });
    connect(SbQuery, &QToolButton::clicked, this, [this] { SbQueryClick(); });
    connect(SbPrint, &QToolButton::clicked, this, [this] { SbPrintClick(); });
    connect(SbHelp, &QToolButton::clicked, this, [] { ShowHelpTopic(QStringLiteral("任务详情")); });
    // When hosted in an MDI subwindow, the whole subwindow closes; otherwise only this widget
    // closes.
    connect(SbClose, &QToolButton::clicked, this, [this] {
        if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
            child->close();
        else
            close();
    });
    // Called once here so the initial option "1" already hides the driver field before the page is
    // first shown.
    OptionChanged();
}

void TFrCLGZT::OptionChanged() {
    // The driver box stands where the plate stands: the month of the one the option names.
    const bool driver = ELX->value() == QStringLiteral("2");
    vehicleLabel_->setVisible(!driver);
    ECPH->setVisible(!driver);
    driverLabel_->setVisible(driver);
    EJSY->setVisible(driver);
}

void TFrCLGZT::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show fills the year and month from BusinessDate; later shows keep whatever
    // the user chose.
    if (shown_) return;
    shown_ = true;
    EYear->setValue(BusinessDate.year());
    EMonth->setValue(QStringLiteral("%1").arg(BusinessDate.month(), 2, 10, QLatin1Char('0')));
}

bool TFrCLGZT::SbQueryClick() {
    // With no option selected, the first one is taken, so value() below gives "1".
    if (ELX->currentIndex() < 0) ELX->setCurrentIndex(0);
    const int year = EYear->value();
    if (year == 0) {
        ShowInfo(this, QStringLiteral("查询年无效,请重新选择!"));
        return false;
    }
    if (EMonth->value().toInt() == 0) {
        ShowInfo(this, QStringLiteral("查询月无效,请重新选择!"));
        return false;
    }
    const bool driver = ELX->value() == QStringLiteral("2");
    // A typed name is looked up first: the server's answer could not say what is wrong.
    TLookupEdit* subject = driver ? EJSY : ECPH;
    // Starts at 1 so that a field needing no lookup passes as found and is sent as it stands.
    int found = 1;
    // A field is looked up when Typed() says so, or when it holds text but has no help keyword;
    // text that already has a keyword is sent without a lookup.
    const bool named = subject->Typed() ||
                       (!subject->text().trimmed().isEmpty() && subject->HelpKeyword().isEmpty());
    // A failure inside Resolve is reported by Guarded and ends the query with false. Any answer
    // other than 1 is shown as a name that does not exist, and focus goes back to that field.
    if (named && !Guarded(this, [&] { found = subject->Resolve(); })) return false;
    if (found != 1) {
        ShowInfo(this, (driver ? QStringLiteral("驾驶员“%1”不存在!")
                               : QStringLiteral("车牌号“%1”不存在!"))
                           .arg(subject->text().trimmed()));
        subject->setFocus();
        return false;
    }
    // The field of the other option is sent as an empty string, so there are always seven
    // arguments in this order: option, plate, driver, year, month, user ID, and the business date
    // as yyyy-MM-dd.
    const QStringList args{ELX->value(),
                           driver ? QString() : ECPH->text().trimmed(),
                           driver ? EJSY->text().trimmed() : QString(),
                           QString::number(year),
                           EMonth->value(),
                           LoginUserID.trimmed(),
                           BusinessDate.toString(QStringLiteral("yyyy-MM-dd"))};
    QStringList quoted;
    for (const QString& a : args)
        quoted << QuotedArg(a);
    return Guarded(this, [&] {
        ClientDataset& data = cxGrid1->dataset();
        // QueryData fills the grid's own dataset; the columns are then rebuilt from the fields
        // that answer holds.
        DM->QueryData(QStringLiteral("prTCLGZT_Sel ") + quoted.join(QLatin1Char(',')), data);
        QList<GridColumn> columns;
        for (int c = 0; c < data.fieldNames().size(); ++c)
            columns.append({data.fieldName(c), {}, c == 0 ? 90 : 120, true, data.isNumeric(c)});
        cxGrid1->setColumns(columns);
        cxGrid1->setHelpKeyword(TemplateFor(int(columns.size())));
    });
}

QString TFrCLGZT::TemplateFor(int columns) {
    // Counts below 1 give "报表1" and counts above 8 give "报表8"; 5 columns give "报表5".
    return QStringLiteral("报表%1").arg(std::clamp(columns, 1, 8));
}

void TFrCLGZT::SbPrintClick() {
    if (!Permitted(this, QStringLiteral("110202"))) return;
    if (!cxGrid1->dataset().isActive()) {
        ShowInfo(this, QStringLiteral("请先查询数据后再打印!"));
        return;
    }
    // The range line uses the spin box's year and the month's caption, so it reads "3月" rather
    // than "03".
    QkPrint1().PrintRange = QStringLiteral("查询:") + QString::number(EYear->value()) +
                            QStringLiteral("年") + EMonth->currentText();
    Guarded(this, [this] { QkPrint1().ShowPrintManager(*cxGrid1, this); });
}

QToolButton* TFrCLGZT::KeyTarget(int key) const {
    // The four keys match the captions of their buttons; any other key gives nullptr.
    return FunctionKeyButton(key, {{Qt::Key_F1, SbHelp},
                                   {Qt::Key_F3, SbQuery},
                                   {Qt::Key_F4, SbClose},
                                   {Qt::Key_F12, SbPrint}});
}

bool TFrCLGZT::event(QEvent* event) {
    // A key taken by ScreenFunctionKey ends here and never reaches QWidget::event.
    if (ScreenFunctionKey(event, [this](int key) { return KeyTarget(key); })) return true;
    return QWidget::event(event);
}

} // namespace fleet::client
