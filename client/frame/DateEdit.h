#pragma once
// A date box that can be empty: the text is "YYYY-MM-DD" or nothing, typed (also as
// "19900315", "1990.3.15", "1990/3/15", "1990-3-15") or chosen from a calendar that its
// button drops down. An empty box stands for day 0 in records.

#include <QDate>
#include <QLineEdit>
#include <QPointer>

QT_BEGIN_NAMESPACE
class QAction;
class QCalendarWidget;
QT_END_NAMESPACE

namespace fleet::client {

/// The date edit of dialogs and list screens.
class TDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);

    /// The date of a typed text: year, month and day separated by "-", "/" or ".", or
    /// compact yyyymmdd; an invalid QDate for any other text and for day 0.
    static QDate ParseText(const QString& text);
    /// The date of the text; an invalid QDate when the box is empty or the text is no date.
    QDate date() const;
    /// The box holds a text that is no date (a dialog refuses it rather than send day 0).
    bool Unreadable() const;
    /// "YYYY-MM-DD"; an invalid date and day 0 (1899-12-30) leave the box empty.
    void setDate(const QDate& date);

    /// The button that drops the calendar down.
    QAction* Button() const { return button_; }
    /// Drops the calendar down under the box, on the box's date or today.
    void ShowCalendar();
    /// The calendar while it is shown; nullptr otherwise.
    QCalendarWidget* Calendar() const;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* button_ = nullptr;
    QPointer<QWidget> popup_;
};

} // namespace fleet::client
