/*
 * Provides a line edit that takes its value from a TFrQuery list: a trailing magnifier action
 * opens the picker, Enter searches with the typed text, and Resolve looks for an exact match
 * without showing anything. Each path builds a new picker and loads it through Load, and Take
 * copies the chosen row's first column and code into the box and emits Picked. Every picker that
 * is shown goes through ShowPicker, and a static hook set with SetPickerShow can replace that step
 * for all instances.
 */
#include "LookupEdit.h"

#include "ClientDataset.h"
#include "FrQuery.h"
#include "UnDM.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace fleet::client {

namespace {

/// The button's glyph: a small magnifier, drawn so that the client needs no image files.
QIcon SearchIcon() {
    // The icon is built once, at three sizes, on the first call; later calls return the same icon.
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 24, 32}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            const qreal s = size / 16.0;
            QPen pen(QColor(0x3a, 0x6e, 0xa5), 1.8 * s, Qt::SolidLine, Qt::RoundCap);
            p.setPen(pen);
            p.drawEllipse(QRectF(2.5 * s, 2.5 * s, 7.5 * s, 7.5 * s));
            pen.setWidthF(2.4 * s);
            p.setPen(pen);
            p.drawLine(QPointF(9.3 * s, 9.3 * s), QPointF(13.5 * s, 13.5 * s));
            i.addPixmap(pixmap);
        }
        return i;
    }();
    return icon;
}

TLookupEdit::PickerShow& ShowHook() {
    // One hook shared by every TLookupEdit; it starts empty.
    static TLookupEdit::PickerShow hook;
    return hook;
}

int ShowPicker(TFrQuery& picker) {
    // With a hook set the picker is shown through the hook; otherwise it runs modally through
    // exec.
    if (ShowHook()) return ShowHook()(picker);
    return picker.exec();
}

} // namespace

TLookupEdit::TLookupEdit(QWidget* parent) : QLineEdit(parent) {
    button_ = addAction(SearchIcon(), QLineEdit::TrailingPosition);
    button_->setObjectName(QStringLiteral("LookupButton"));
    button_->setToolTip(QStringLiteral("选择"));
    connect(button_, &QAction::triggered, this, [this] { ButtonClick(); });
    // User typing clears the stored code and marks the text as typed; setText in Take does not
    // emit textEdited, so a pick keeps its code.
    connect(this, &QLineEdit::textEdited, this, [this] {
        helpKeyword_.clear();
        typed_ = true;
    });
}

void TLookupEdit::Load(TFrQuery& picker, const QString& keyword) {
    // configure, when set, prepares the picker before the keyword query runs.
    if (configure) configure(picker);
    picker.EQuery->setText(keyword);
    picker.SbQueryClick();
}

int TLookupEdit::Resolve() {
    const QString name = text().trimmed();
    TFrQuery picker(window());
    Load(picker, name);
    const ClientDataset& data = picker.ADOQuery1();
    int found = -1;
    int count = 0;
    // Counts rows whose trimmed first column equals the text, ignoring case. Example: text "ab"
    // against rows "AB " and "abc" counts 1, so that row is taken.
    for (int r = 0; r < data.rowCount(); ++r) {
        if (data.text(r, 0).trimmed().compare(name, Qt::CaseInsensitive) != 0) continue;
        found = r;
        ++count;
    }
    if (count == 1) Take(picker, found);
    // Returns the number of matches; 0 or more than 1 leaves the text and code unchanged.
    return count;
}

TLookupEdit::PickerShow TLookupEdit::SetPickerShow(PickerShow show) {
    // Returns the previous hook so that a caller can put it back.
    PickerShow previous = std::move(ShowHook());
    ShowHook() = std::move(show);
    return previous;
}

void TLookupEdit::ButtonClick() {
    TFrQuery picker(window());
    Load(picker, {});
    if (ShowPicker(picker) == mrOk) {
        Take(picker, picker.currentRow());
        MoveToNext();
    }
}

void TLookupEdit::EnterKey() {
    const QString keyword = text().trimmed();
    if (keyword.isEmpty()) {
        MoveToNext();
        return;
    }
    TFrQuery picker(window());
    Load(picker, keyword);
    const int rows = picker.ADOQuery1().rowCount();
    // With no rows, focus moves on and the text stays as typed. One row is taken without showing
    // the picker. Several rows show the picker, and cancelling it keeps focus in this box.
    if (rows == 1) {
        Take(picker, 0);
    } else if (rows > 1) {
        if (ShowPicker(picker) != mrOk) return;
        Take(picker, picker.currentRow());
    }
    MoveToNext();
}

void TLookupEdit::Take(TFrQuery& picker, int row) {
    // An open but empty list answers empty fields, as the chosen "row" has none.
    const ClientDataset& data = picker.ADOQuery1();
    setText(data.text(row, 0));
    setHelpKeyword(picker.CodeOf(row));
    emit Picked(picker, row);
}

void TLookupEdit::MoveToNext() {
    focusNextPrevChild(true);
}

void TLookupEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        EnterKey();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace fleet::client
