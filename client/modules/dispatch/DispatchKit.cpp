/*
 * Implements the helpers the vehicle-use screens share. PreviewCheckBox ties a check box to one
 * [Print] key through ReadPreviewSetting and WritePreviewSetting, so each click is written at
 * once. Dates and times are joined into a day number counted from DayZero and split back into a
 * date box and a time box. The dictionary helpers work as a chain: AddPlaceButton's action calls
 * PickDictionaryName, PlaceText merges the chosen name into the box, and the result is cut to the
 * box's maximum length.
 */
#include "DispatchKit.h"

#include "AboutBox.h"
#include "ClientHome.h"
#include "DateEdit.h"
#include "FrQuery.h"
#include "IniFile.h"
#include "QkPrint.h"
#include "UnDM.h"
#include "common/PickerCatalogue.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimeEdit>

namespace fleet::client {

namespace {

std::string SettingsFile() {
    return HomeFile(QString::fromUtf16(kClientSetIni));
}

} // namespace

// Only a value that reads "False" after trimming, in any letter case, turns preview off. A missing
// key yields the default "True", and any other text, "0" included, counts as on.
bool ReadPreviewSetting(const QString& key) {
    const QString text =
        QString::fromStdString(fleet::ReadIni(SettingsFile(), "Print", key.toStdString(), "True"));
    return text.trimmed().compare(QStringLiteral("False"), Qt::CaseInsensitive) != 0;
}

void WritePreviewSetting(const QString& key, bool preview) {
    fleet::WriteIni(SettingsFile(), "Print", key.toStdString(), preview ? "True" : "False");
}

QCheckBox* PreviewCheckBox(QWidget* parent, const QString& key) {
    auto* box = new QCheckBox(QStringLiteral("打印预览"), parent);
    box->setObjectName(QStringLiteral("Eispreview"));
    box->setChecked(ReadPreviewSetting(key));
    QObject::connect(box, &QCheckBox::clicked, box,
                     [key](bool checked) { WritePreviewSetting(key, checked); });
    return box;
}

QTimeEdit* TimeBox(QWidget* parent, const char* objectName) {
    auto* box = new QTimeEdit(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    box->setTime(QTime(0, 0));
    box->setFixedWidth(92);
    return box;
}

// The result is the whole days from DayZero plus the time as a fraction of 86 400 000 ms: 06:00:00
// adds 0.25 and 18:00:00 adds 0.75. A null time box counts as midnight.
double DateTimeDayNumber(const TDateEdit* date, const QTimeEdit* time) {
    const QDate day = date->date();
    if (!day.isValid()) return 0;
    const QTime t = time ? time->time() : QTime(0, 0);
    return static_cast<double>(DayZero().daysTo(day)) + t.msecsSinceStartOfDay() / 86400000.0;
}

// A value that falls on DayZero itself counts as no date, and a null time box is skipped.
void ShowDateTime(const QDateTime& value, TDateEdit* date, QTimeEdit* time) {
    const bool none = !value.isValid() || value.date() == DayZero();
    date->setDate(none ? QDate() : value.date());
    if (time) time->setTime(none ? QTime(0, 0) : value.time());
}

// Example with Append: "A" and "B" give "A;B", "A;B" and "B" stay "A;B", and an empty text gives
// "B". Replace always gives the name.
QString PlaceText(const QString& current, const QString& name, PlacePick how) {
    const QString text = current.trimmed();
    if (how == PlacePick::Replace || text.isEmpty()) return name;
    if (text.contains(name)) return text;
    return text + QLatin1Char(';') + name;
}

std::optional<QString> PickDictionaryName(QWidget* parent, const QString& categoryCaption) {
    TFrQuery picker(parent);
    ConfigureDictionaryPicker(picker, categoryCaption);
    picker.ColWidths = QStringLiteral("260#100#0#");
    picker.SbrefreshClick();
    // Cancelling, or confirming with no current row, gives no name. Otherwise the name is the
    // first column of the current row, trimmed.
    if (picker.exec() != mrOk) return std::nullopt;
    const int row = picker.currentRow();
    if (row < 0) return std::nullopt;
    return picker.ADOQuery1().text(row, 0).trimmed();
}

void AddPlaceButton(QLineEdit* edit, const QString& categoryCaption, PlacePick how) {
    QAction* button = edit->addAction(GlyphIcon(QStringLiteral("…"), QColor(0x3a, 0x6e, 0xa5), 32),
                                      QLineEdit::TrailingPosition);
    button->setObjectName(QStringLiteral("PlaceButton"));
    button->setToolTip(QStringLiteral("选择") + categoryCaption);
    QObject::connect(button, &QAction::triggered, edit, [edit, categoryCaption, how] {
        // A read-only box keeps its text. The merged text is cut to maxLength, so an Append cannot
        // grow the box past its limit.
        if (edit->isReadOnly()) return;
        if (const auto name = PickDictionaryName(edit->window(), categoryCaption))
            edit->setText(PlaceText(edit->text(), *name, how).left(edit->maxLength()));
    });
}

void PrintDispatchOrder(bool preview, const QString& orderCode, QWidget* parent) {
    QkPrint1().PrintOrderForm(preview, 1, orderCode.trimmed(), parent);
}

} // namespace fleet::client
