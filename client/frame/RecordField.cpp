/*
 * Turns a screen text into a record field's value by switching on the field's declared type, so
 * callers never choose the setter.
 */
#include "RecordField.h"

namespace fleet::client {

void SetField(Record& record, QStringView field, const QString& text) {
    // The lookup runs before any write, so an unknown name throws and leaves the record untouched.
    const FieldDef& def = record.require(field.toString().toStdString());
    switch (def.type) {
    case fleet::FieldType::String:
    case fleet::FieldType::Chars:
        record.setText(def.name, text.toStdString());
        break;
    case fleet::FieldType::Boolean:
        // Either test makes it true: "TRUE" passes the case-insensitive compare and "2" passes
        // toLongLong, while "yes" or "" read as 0 and give false.
        record.setBool(def.name, text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                                     text.toLongLong() != 0);
        break;
    case fleet::FieldType::Int32:
    case fleet::FieldType::Int16:
        record.setInt(def.name, text.toLongLong());
        break;
    case fleet::FieldType::Double:
        record.setDouble(def.name, text.toDouble());
        break;
    case fleet::FieldType::Reserved:
        break;
    }
}

} // namespace fleet::client
