#pragma once
// A record field filled from a text, the form in which the screens hold values: a control's
// text, a list cell, a code.

#include "UnSetData.h"

#include <QString>
#include <QStringView>

namespace fleet::client {

/// Fills `field` from `text` by the field's kind: texts as they are (the record cuts them to
/// the field's width), integers and booleans as whole numbers ("true" is 1 as well), doubles
/// as numbers; a number that does not read is 0. Unknown fields throw std::out_of_range.
void SetField(Record& record, QStringView field, const QString& text);

} // namespace fleet::client
