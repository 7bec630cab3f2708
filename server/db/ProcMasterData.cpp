#include "ProcMasterData.h"

#include "ProcTableId.h"
#include "Procedures.h"
#include "StatementRunner.h"

namespace fleet::db {

namespace {

// Where the records keep dictionary codes, by category: an entry still named
// there cannot be deleted.
struct CodeUse {
    const char* category;
    const char* table;
    const char* column;
};
constexpr CodeUse kCodeUses[] = {
    {"DW", "TCar", "GSBM"},     {"DW", "TJSY", "BMID"},     {"DW", "TZY", "BMID"},
    {"DW", "TURSel", "BMID"},   {"BM", "TCar", "GSBM1"},    {"BM", "TJSY", "BMID1"},
    {"BM", "TZY", "BMID1"},     {"BM", "TURSel", "BMID1"},  {"CLLX", "TCarZL", "CLLX"},
    {"PPXH", "TCarZL", "CLPP"}, {"CLYS", "TCarZL", "CLYS"}, {"RLLX", "TCarZL", "RYLX"},
    {"JZLB", "TJSYZL", "JZLB"}, {"ZJLX", "TZYZL", "ZJLX"},
};

QString Text(const char* s) { return QString::fromUtf8(s); }

int Count(Database& db, const QString& sql, const QString& a, const QString& b = {}) {
    Statement q(db, sql);
    q.bind(QStringLiteral("A"), QVariant(a));
    if (q.parameterNames().size() > 1)
        q.bind(QStringLiteral("B"), QVariant(b));
    return q.open().value(0, 0).toInt();
}

bool InUse(Database& db, const QString& category, const QString& code) {
    for (const CodeUse& use : kCodeUses) {
        if (category.compare(Text(use.category), Qt::CaseInsensitive) != 0)
            continue;
        const QString sql = QStringLiteral("select count(*) from %1 where %2 = :A")
                                .arg(Text(use.table), Text(use.column));
        if (Count(db, sql, code) > 0)
            return true;
    }
    return false;
}

// prTCodeAdd :OPZT,:ZDCode,:LB,:ZDMC,:ZJM — 1 add, 2 edit, 3 delete. Names are
// unique within a category (ignoring ASCII case); an add always takes a fresh
// code from the counter, whatever the dialog proposed.
ResultSet PrTCodeAdd(ProcedureContext& c) {
    const int op = c.arg(u"OPZT").toInt();
    QString code = c.text(u"ZDCode");
    const QString category = c.text(u"LB");
    const QString name = c.text(u"ZDMC");
    const QString mnemonic = c.text(u"ZJM");
    auto refuse = [&](const QString& message) {
        return StatusAnswer(QStringLiteral("-1"), code, message);
    };
    const QString existsSql = QStringLiteral("select count(*) from TCode where ZDCode = :A");

    if (op == 3) {
        if (Count(c.db, existsSql, code) == 0)
            return refuse(QStringLiteral("对不起，该字典项不存在或已被删除！"));
        Statement row(c.db, QStringLiteral("select LB from TCode where ZDCode = :A"));
        row.bind(QStringLiteral("A"), QVariant(code));
        if (InUse(c.db, row.open().value(0, 0).toString(), code))
            return refuse(QStringLiteral("对不起，该字典项已被使用，不能删除！"));
        Statement del(c.db, QStringLiteral("delete from TCode where ZDCode = :A"));
        del.bind(QStringLiteral("A"), QVariant(code));
        del.exec();
        return StatusAnswer(QStringLiteral("3"), code, QStringLiteral("删除成功！"));
    }
    if (op != 1 && op != 2)
        return refuse(QStringLiteral("对不起，无效的操作类型！"));
    if (category.isEmpty())
        return refuse(QStringLiteral("对不起，字典类别不能为空!"));
    if (name.isEmpty())
        return refuse(QStringLiteral("对不起，字典名称不能为空!"));
    Statement dup(c.db, QStringLiteral("select count(*) from TCode where LB = :A and ZDMC = :B "
                                       "and ZDCode <> :C"));
    dup.bind(QStringLiteral("A"), QVariant(category));
    dup.bind(QStringLiteral("B"), QVariant(name));
    dup.bind(QStringLiteral("C"), QVariant(op == 1 ? QString() : code));
    if (dup.open().value(0, 0).toInt() > 0)
        return refuse(QStringLiteral("对不起，“%1”在该类别中已存在！").arg(name));

    if (op == 1) {
        // The proposed code may have been taken meanwhile: skip past any code in use.
        do {
            code = NextTableId(c.db, QStringLiteral("TCode"), true);
        } while (Count(c.db, existsSql, code) > 0);
        Statement ins(c.db, QStringLiteral("insert into TCode (ZDCode, LB, ZDMC, ZJM) "
                                           "values (:ZDCode, :LB, :ZDMC, :ZJM)"));
        ins.bind(QStringLiteral("ZDCode"), QVariant(code));
        ins.bind(QStringLiteral("LB"), QVariant(category));
        ins.bind(QStringLiteral("ZDMC"), QVariant(name));
        ins.bind(QStringLiteral("ZJM"), QVariant(mnemonic));
        ins.exec();
        return StatusAnswer(QStringLiteral("1"), code, QStringLiteral("保存成功！"));
    }
    if (Count(c.db, existsSql, code) == 0)
        return refuse(QStringLiteral("对不起，该字典项不存在或已被删除！"));
    Statement upd(c.db, QStringLiteral("update TCode set ZDMC = :ZDMC, ZJM = :ZJM "
                                       "where ZDCode = :ZDCode"));
    upd.bind(QStringLiteral("ZDMC"), QVariant(name));
    upd.bind(QStringLiteral("ZJM"), QVariant(mnemonic));
    upd.bind(QStringLiteral("ZDCode"), QVariant(code));
    upd.exec();
    return StatusAnswer(QStringLiteral("2"), code, QStringLiteral("修改成功！"));
}

} // namespace

void RegisterMasterDataProcedures() {
    RegisterProcedure(QStringLiteral("prTCodeAdd"), PrTCodeAdd, ProcedureAccess::Write);
}

} // namespace fleet::db
