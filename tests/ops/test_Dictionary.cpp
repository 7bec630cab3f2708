// Operation 10: dictionary entries added, renamed and deleted through prTCodeAdd.

#include "SessionFixture.h"

#include "StatementRunner.h"
#include "UnSetData.h"

using namespace fleet;
using fleet::ops::test::SessionTest;

namespace {

// Drives dictionary maintenance through operation 10 and checks each outcome by reading TCode
// directly. save packs one TCodeRec record, with the mode in OPZT and the code, category and name
// beside it, and sends it. nameOf reads back the name stored under a code. Later edits and deletes
// use the code the procedure returned in StrList on the first add, not the "999" that add asked
// for.
class Dictionary : public SessionTest {
protected:
    // Modes 1, 2 and 3 add, edit and delete, as the answers "1", "2" and "3" expected below show;
    // mode 7 is refused.
    Answer save(int mode, const std::string& code, const std::string& category,
                const std::string& name) {
        Record rec(TCodeRec);
        rec.setInt("OPZT", mode);
        rec.setText("ZDCode", code);
        rec.setText("LB", category);
        rec.setText("ZDMC", name);
        rec.setText("ZJM", "ZJM");
        Variant packed;
        RecordToVariant(rec, packed);
        return call(Variant(10), packed);
    }
    // An empty QString stands both for a deleted code and for one never stored, so this helper
    // cannot tell the two apart.
    QString nameOf(const std::string& code) {
        db::Statement q(db(), QStringLiteral("select ZDMC from TCode where ZDCode = :C"));
        q.bind(QStringLiteral("C"), QVariant(QString::fromStdString(code)));
        db::ResultSet rows = q.open();
        return rows.isEmpty() ? QString() : rows.value(0, 0).toString();
    }
};

TEST_P(Dictionary, AddEditDeleteWithTheProcedureDeciding) {
    Answer added = save(1, "999", "CLYS", "银灰色");
    ASSERT_EQ(added.OpZT.toText(), "1") << added.MS.toText();
    const std::string code = added.StrList.toText(); // the code actually assigned
    EXPECT_EQ(nameOf(code), QStringLiteral("银灰色"));
    // The same name is accepted under CLLX, while the first refusal below shows it is not accepted
    // twice under CLYS.
    EXPECT_EQ(save(1, "", "CLLX", "银灰色").OpZT.toText(), "1"); // another category

    struct Refusal {
        int mode;
        std::string code, category, name;
    };
    const Refusal refusals[] = {
        {1, "", "CLYS", "银灰色"}, // same name in the category
        {1, "", "CLYS", ""},       // no name
        {1, "", "", "黑色"},       // no category
        {2, "nope", "CLYS", "白"}, // nothing to edit
        {3, "nope", "", ""},       // nothing to delete
        {7, code, "CLYS", "白"},   // no such mode
    };
    // Every refusal must answer "-1" and carry a non-empty MS. The last case passes the real code,
    // so only its mode is wrong.
    for (const Refusal& r : refusals) {
        Answer a = save(r.mode, r.code, r.category, r.name);
        EXPECT_EQ(a.OpZT.toText(), "-1") << r.mode << r.name;
        EXPECT_FALSE(a.MS.toText().empty()) << r.mode << r.name;
    }
    // Names compare without ASCII case.
    save(1, "", "PPXH", "Benz");
    EXPECT_EQ(save(1, "", "PPXH", "BENZ").OpZT.toText(), "-1");

    // The edit answers "2" and the delete "3", and after the delete nameOf finds no row.
    EXPECT_EQ(save(2, code, "CLYS", "深灰色").OpZT.toText(), "2");
    EXPECT_EQ(nameOf(code), QStringLiteral("深灰色"));
    EXPECT_EQ(save(3, code, "", "").OpZT.toText(), "3");
    EXPECT_TRUE(nameOf(code).isEmpty());
}

TEST_P(Dictionary, AnEntryInUseIsNotDeleted) {
    Answer unit = save(1, "", "DW", "第一车队");
    const std::string code = unit.StrList.toText();
    // A TCar row whose GSBM holds the new code puts the entry in use, so the mode 3 delete is
    // refused and the name stays.
    db().execRaw(
        QStringLiteral("insert into TCar (CLCode, CLPH, GSBM) values ('C1', '京A00001', '%1')")
            .arg(QString::fromStdString(code)));
    Answer refused = save(3, code, "", "");
    EXPECT_EQ(refused.OpZT.toText(), "-1");
    EXPECT_EQ(nameOf(code), QStringLiteral("第一车队"));
}

FLEET_DB_TEST_ENGINES(Dictionary);

} // namespace
