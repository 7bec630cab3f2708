/*
 * Helpers shared by the fuel screens. They set up money spin boxes, turn compact column specs into
 * grid columns, and turn a date box into a select argument.
 */
#include "FuelCommon.h"

#include "DateEdit.h"

#include <QDoubleSpinBox>

namespace fleet::client {

void NumberBox(QDoubleSpinBox* box, const QString& unit) {
    box->setDecimals(2);
    // Eight integer digits and two decimals either way.
    box->setRange(-99999999.99, 99999999.99);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    box->setGroupSeparatorShown(false);
    // A space separates figure and unit, e.g. "12.50 元".
    if (!unit.isEmpty()) box->setSuffix(QLatin1Char(' ') + unit);
}

QList<GridColumn> FuelColumns(std::initializer_list<FuelColumn> columns) {
    QList<GridColumn> out;
    for (const FuelColumn& c : columns) {
        // The alias becomes the column title, with an empty second member and the given width; the
        // sum flag is set separately.
        GridColumn column{QString::fromUtf16(c.alias), {}, c.width};
        column.sum = c.sum;
        out.append(column);
    }
    return out;
}

QString DateArg(const TDateEdit* box) {
    const QDate date = box->date();
    // A cleared or invalid date becomes "1899-12-30".
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd"))
                          : QStringLiteral("1899-12-30");
}

} // namespace fleet::client
