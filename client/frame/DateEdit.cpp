/*
 * Implements the date box, which keeps only text and parses it whenever a date is asked for.
 * `ParseText` is the single parser behind `date`, `Unreadable` and the tidying on focus loss, and
 * `setDate` is the only place that writes the "yyyy-MM-dd" form. The calendar popup is built
 * afresh each time it drops down, writes its choice back through `setDate` and deletes itself on
 * closing. Day 0 from `DayZero` becomes an empty box on the way in and an invalid date on the way
 * out.
 */
#include "DateEdit.h"

#include "UnDM.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace fleet::client {

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd");

/// The button's glyph: a small calendar sheet, drawn so that the client needs no image files.
QIcon CalendarIcon() {
    // The lambda runs once per process and draws the sheet at 16, 24 and 32 pixels; s scales the
    // 16-unit drawing, so at 32 pixels s is 2 and the sheet's rectangle is (4, 6, 24, 22).
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 24, 32}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            const qreal s = size / 16.0;
            p.setPen(QPen(QColor(0x3a, 0x6e, 0xa5), 1.2 * s));
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(2 * s, 3 * s, 12 * s, 11 * s), 1.5 * s, 1.5 * s);
            p.fillRect(QRectF(2 * s, 3 * s, 12 * s, 3 * s), QColor(0x3a, 0x6e, 0xa5));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x3a, 0x6e, 0xa5));
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c)
                    p.drawRect(QRectF((4 + 3.2 * c) * s, (7.5 + 3 * r) * s, 2 * s, 1.8 * s));
            i.addPixmap(pixmap);
        }
        return i;
    }();
    return icon;
}

} // namespace

// The calendar button sits inside the box at its trailing end; triggering it, or Alt+Down, opens
// the calendar.
TDateEdit::TDateEdit(QWidget* parent) : QLineEdit(parent) {
    // Typing is free within digits and the separators (compact "19900315" too); the text
    // is tidied on leaving.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,8}|[0-9]{4}[-/.][0-9]{0,2}([-/.][0-9]{0,2})?")),
        this));
    setPlaceholderText(QStringLiteral("年-月-日"));
    button_ = addAction(CalendarIcon(), QLineEdit::TrailingPosition);
    button_->setObjectName(QStringLiteral("CalendarButton"));
    button_->setToolTip(QStringLiteral("选择日期"));
    connect(button_, &QAction::triggered, this, [this] { ShowCalendar(); });
}

// The separated form is tried first, then the compact one. Out-of-range parts give an invalid
// QDate: "1990-3-15" gives 1990-03-15, while "19901315" (month 13) gives none. Mixed separators
// such as "1990-3.15" also match.
QDate TDateEdit::ParseText(const QString& text) {
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QString t = text.trimmed();
    auto match = separated.match(t);
    if (!match.hasMatch()) match = compact.match(t);
    if (!match.hasMatch()) return {};
    const QDate d(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // A typed day 0 reads as no date, just as an empty box does.
    return d == DayZero() ? QDate() : d;
}

QDate TDateEdit::date() const {
    return ParseText(text());
}

bool TDateEdit::Unreadable() const {
    // An empty or blank box is not unreadable; only text that does not parse is.
    return !text().trimmed().isEmpty() && !date().isValid();
}

void TDateEdit::setDate(const QDate& date) {
    setText(date.isValid() && date != DayZero() ? date.toString(kFormat) : QString());
}

void TDateEdit::ShowCalendar() {
    if (isReadOnly() || !isEnabled()) return;
    // Any earlier popup is deleted first; QPointer becomes null once a popup closed and deleted
    // itself, and deleting null does nothing.
    delete popup_.data();
    popup_ = new QWidget(this, Qt::Popup);
    popup_->setAttribute(Qt::WA_DeleteOnClose);
    auto* calendar = new QCalendarWidget(popup_);
    calendar->setObjectName(QStringLiteral("Calendar"));
    calendar->setGridVisible(true);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setSelectedDate(date().isValid() ? date() : QDate::currentDate());
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(calendar);
    connect(calendar, &QCalendarWidget::clicked, this, [this](const QDate& d) {
        setDate(d);
        if (popup_) popup_->close();
        setFocus();
    });
    // Enter or a double-click on a day goes through the same handler as a click.
    connect(calendar, &QCalendarWidget::activated, calendar, &QCalendarWidget::clicked);
    popup_->adjustSize();
    // The popup opens just under the box's lower left corner.
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    calendar->setFocus();
}

QCalendarWidget* TDateEdit::Calendar() const {
    return popup_ ? popup_->findChild<QCalendarWidget*>() : nullptr;
}

// For example "1990.3.15" becomes "1990-03-15" when the box loses focus.
void TDateEdit::focusOutEvent(QFocusEvent* event) {
    // A typed date reads back in the one form; a text that is no date stays for the user
    // to see and correct.
    if (const QDate d = date(); d.isValid()) setDate(d);
    QLineEdit::focusOutEvent(event);
}

void TDateEdit::keyPressEvent(QKeyEvent* event) {
    // Alt+Down opens the calendar as it drops down a combo box; all other keys are handled as in a
    // plain line edit.
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        ShowCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace fleet::client
