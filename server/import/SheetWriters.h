#pragma once
// One row of each kind written through its procedure. A writer answers "" when the row is
// written, else the reason; it throws on database errors.

#include "ImportPlan.h"

#include "ProcedureCalls.h"

#include <QHash>

#include <memory>

namespace fleet::import {

class RowWriter {
public:
    explicit RowWriter(db::Database& db) : db_(db) {}
    virtual ~RowWriter() = default;
    /// Writes the row; "" when done, else why not. `notes` receives lines about cells left
    /// out; `done` may replace the memo text of a written row (after "第: n").
    virtual QString write(const PlannedRow& row, QStringList& notes, QString& done) = 0;
    /// Forgets what the writer learnt from rows since rolled back.
    virtual void forget() { codes_.clear(); }

protected:
    /// The code of a name as prTCode_ID answers it ("" when it finds nothing), once per
    /// name and import.
    QString code(const ImportColumn& column, const QString& name);
    /// The row's cells as the procedure's arguments, names turned into codes; `notes`
    /// receives what was left out.
    void addCells(const PlannedRow& row, db::Arguments& arguments, QStringList& notes);
    db::Database& db_;

private:
    QHash<QString, QString> codes_;
};

std::unique_ptr<RowWriter> MakeRowWriter(db::Database& db, ImportKind kind);

} // namespace fleet::import
