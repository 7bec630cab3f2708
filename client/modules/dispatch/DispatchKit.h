#pragma once
// Pieces the vehicle-use screens share: the "打印预览" settings of "ClientSet.ini", dates
// joined with their times as the records carry them, picking a dictionary name for a place
// or a reason, and the order form of a dispatch order.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

QT_BEGIN_NAMESPACE
class QCheckBox;
class QLineEdit;
class QTimeEdit;
class QWidget;
QT_END_NAMESPACE

namespace fleet::client {

class TDateEdit;

/// "ClientSet.ini" [Print] `key` ("ispreview_4" ...): "True" or "False", default "True".
bool ReadPreviewSetting(const QString& key);
void WritePreviewSetting(const QString& key, bool preview);
/// The check box "打印预览" (`Eispreview`) showing `key` and writing it back on each click.
QCheckBox* PreviewCheckBox(QWidget* parent, const QString& key);

/// A time box "HH:mm:ss" starting at 00:00:00.
QTimeEdit* TimeBox(QWidget* parent, const char* objectName);
/// The day number of a date box's date and a time box's time; 0 when the date box holds no
/// readable date.
double DateTimeDayNumber(const TDateEdit* date, const QTimeEdit* time);
/// Shows a date-time in a date box and a time box; an invalid or day-0 value leaves the date
/// box empty and the time at 00:00:00.
void ShowDateTime(const QDateTime& value, TDateEdit* date, QTimeEdit* time);

/// How a chosen dictionary name goes into its box.
enum class PlacePick {
    Replace, // the name replaces the text
    Append,  // an empty text takes the name; otherwise ";" and the name are appended unless
             // the text already holds it
};
/// The text a box holds after choosing `name` the `how` way.
QString PlaceText(const QString& current, const QString& name, PlacePick how);
/// The dictionary picker of one category (by its caption, "目的地"), modal; the chosen name,
/// nothing when the user chose none.
std::optional<QString> PickDictionaryName(QWidget* parent, const QString& categoryCaption);
/// Gives a text box a button that picks a dictionary name into it.
void AddPlaceButton(QLineEdit* edit, const QString& categoryCaption, PlacePick how);

/// Prints (`preview` false) or previews the order form "车辆出车单" of a dispatch order.
void PrintDispatchOrder(bool preview, const QString& orderCode, QWidget* parent);

} // namespace fleet::client
