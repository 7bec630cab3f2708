/*
 * Gives each demo vehicle type its status-board drawing number. Each type name is looked up in the
 * CLLX category of TCode; its TDHImage rows are deleted and one row with the drawing is inserted.
 * Running it again leaves one drawing per type.
 */
#include "StatusBoardDemo.h"

#include "StatementRunner.h"

namespace fleet::host {

void FillStatusBoardDemo(db::Database& db) {
    // Drawings: 0 轿车图标, 1 客车图标, 2 货车图标, 4 吉普越野, 6 商务车辆.
    const struct {
        const char16_t* type;
        int drawing;
    } drawings[] = {{u"轿车", 0}, {u"客车", 1}, {u"货车", 2}, {u"越野车", 4}, {u"商务车", 6}};
    for (const auto& d : drawings) {
        db::Statement find(
            db, QStringLiteral("SELECT ZDCode FROM TCode WHERE LB = 'CLLX' AND ZDMC = :N"));
        find.bind(QStringLiteral("N"), QString::fromUtf16(d.type));
        const db::ResultSet rows = find.open();
        // A type missing from the dictionary is skipped, and its TDHImage rows are left as they
        // are.
        if (rows.rowCount() == 0) continue;
        const QString code = rows.value(0, 0).toString();
        // Deleting before inserting keeps one drawing row per type code, however often the demo is
        // filled.
        db::Statement drop(db, QStringLiteral("DELETE FROM TDHImage WHERE CodeID = :C"));
        drop.bind(QStringLiteral("C"), code);
        drop.exec();
        db::Statement add(
            db, QStringLiteral("INSERT INTO TDHImage (CodeID, CodeValue) VALUES (:C, :V)"));
        add.bind(QStringLiteral("C"), code);
        add.bind(QStringLiteral("V"), d.drawing);
        add.exec();
    }
}

} // namespace fleet::host
