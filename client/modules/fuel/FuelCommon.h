#pragma once
// What the fuel screens share: their number boxes, column tables and date arguments.

#include "QkGrid.h"

#include <QString>

#include <initializer_list>

QT_BEGIN_NAMESPACE
class QDoubleSpinBox;
QT_END_NAMESPACE

namespace fleet::client {

class TDateEdit;

/// A number box without arrows, two decimals, negative values allowed (only 0 is refused by
/// the checks), with a unit after the figure ("元") when one is given.
void NumberBox(QDoubleSpinBox* box, const QString& unit = {});

/// One designed column: alias, width, and whether the footer sums it.
struct FuelColumn {
    const char16_t* alias;
    int width;
    bool sum = false;
};
QList<GridColumn> FuelColumns(std::initializer_list<FuelColumn> columns);

/// A date box as a select argument: "YYYY-MM-DD", an empty or unreadable box as day zero.
QString DateArg(const TDateEdit* box);

} // namespace fleet::client
