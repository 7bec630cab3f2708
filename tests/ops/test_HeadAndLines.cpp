// The head-plus-lines write: a made-up head and its lines, on their own tables, written
// through the one mechanism that repairs, insurance and approval flows declare on.

#include "MasterDataFixture.h"

#include "Procedures.h"
#include "WriteOperation.h"

using namespace fleet;
using namespace fleet::ops;
using namespace fleet::ops::test;

namespace {

// prTestHead_Add :OP,:LCID,:LCMC — 1 adds under a fresh code, 3 deletes; an empty name is
// refused. Its lines go into TTestLine, whose Kind must be positive.
db::ResultSet TestHead(db::ProcedureContext& c) {
    // The mode comes from OP; only 3 (delete) and anything else (add) are told apart, and any
    // other value is treated as an add.
    const int mode = c.arg(u"OP").toInt();
    const QString name = c.text(u"LCMC");
    QString code = c.text(u"LCID");
    // A delete returns before the name check, so a head can be deleted with an empty name; the
    // DELETE is built by splicing the code into the SQL text.
    if (mode == 3) {
        db::Statement(c.db, QStringLiteral("DELETE FROM TTestHead WHERE Code = '%1'").arg(code))
            .exec();
        return db::StatusAnswer(QStringLiteral("3"), code, QStringLiteral("删除成功！"));
    }
    // The empty-name refusal comes before the code is made and the row inserted, so a refused head
    // writes nothing to TTestHead.
    if (name.isEmpty())
        return db::StatusAnswer(QStringLiteral("-1"), code, QStringLiteral("名称不能为空!"));
    // The new code is "H" followed by the current row count plus one: on an empty table the first
    // head is H1 and the next is H2, which the tests rely on.
    code = QStringLiteral("H%1").arg(
        db::Statement(c.db, QStringLiteral("SELECT count(*) FROM TTestHead"))
            .open()
            .value(0, 0)
            .toInt() +
        1);
    db::Statement insert(c.db,
                         QStringLiteral("INSERT INTO TTestHead (Code, Name) VALUES (:C, :N)"));
    insert.bind(QStringLiteral("C"), code);
    insert.bind(QStringLiteral("N"), name);
    insert.exec();
    return db::StatusAnswer(QStringLiteral("1"), code, QStringLiteral("保存成功！"));
}

// Lines go through prTestLine_Add; the predicate lets them run only while the head's OP is below
// 3, so a delete (mode 3) leaves any lines that were sent unwritten.
const LineWrite kTestLines{
    "prTestLine_Add :LCID,:HJMC,:HJLX",
    "LCID",
    [](const Record& head) { return head.toInt("OP") < 3; },
};
// With these line declarations, a head that the procedure refuses answers with the procedure's own
// refusal text, as ARefusedHeadWritesNothingAndAnswersAsDeclared checks.
const WriteOperation kOwnRefusal{op::ApprovalFlow, "prTestHead_Add :OP,:LCID,:LCMC", nullptr,
                                 FailureText::Fixed, &kTestLines};
// Same procedure and key field as kTestLines but with no predicate and the last members null or
// false; with these, a refused head answers the fixed failure text instead of the procedure's own.
const LineWrite kFixedRefusalLines{"prTestLine_Add :LCID,:HJMC,:HJLX", "LCID", nullptr, nullptr,
                                   false};
const WriteOperation kFixedRefusal{op::ApprovalFlow, "prTestHead_Add :OP,:LCID,:LCMC", nullptr,
                                   FailureText::Fixed, &kFixedRefusalLines};

class HeadAndLines : public MasterDataTest {
protected:
    // The base SetUp runs first so the session and database exist; the two procedures and tables
    // are then set up again for every test.
    void SetUp() override {
        MasterDataTest::SetUp();
        db::RegisterProcedure(QStringLiteral("prTestHead_Add"), TestHead);
        // Each line row stores the head code passed as LCID; the empty ResultSet it returns
        // carries no status of its own.
        db::RegisterProcedure(QStringLiteral("prTestLine_Add"), [](db::ProcedureContext& c) {
            db::Statement insert(c.db, QStringLiteral("INSERT INTO TTestLine (Head, Step, Kind) "
                                                      "VALUES (:H, :S, :K)"));
            insert.bind(QStringLiteral("H"), c.text(u"LCID"));
            insert.bind(QStringLiteral("S"), c.text(u"HJMC"));
            insert.bind(QStringLiteral("K"), c.arg(u"HJLX").toInt());
            insert.exec();
            return db::ResultSet();
        });
        sql(QStringLiteral("CREATE TABLE TTestHead (Code varchar(20) PRIMARY KEY, Name text)"));
        // The CHECK on Kind is what makes a line with kind 0 fail inside the database, so that the
        // whole write has to roll back.
        sql(QStringLiteral("CREATE TABLE TTestLine (Head varchar(20), Step text, "
                           "Kind integer CHECK (Kind > 0))"));
    }

    /// The head record and the array of line records (kind 0 makes a line fail).
    static Variant Head(int mode, const char* name, const char* code = "") {
        // The field names OP, LCID and LCMC match the parameters named in the head procedure's
        // call text.
        Record head(TLCXDRec);
        head.setInt("OP", mode);
        head.setText("LCID", code);
        head.setText("LCMC", name);
        Variant packed;
        RecordToVariant(head, packed);
        return packed;
    }
    // Each pair becomes one TLCXDQZRec carrying HJMC and HJLX; LCID is not set here.
    static Variant Lines(std::initializer_list<std::pair<const char*, int>> steps) {
        std::vector<Record> rows;
        for (const auto& [name, kind] : steps) {
            Record line(TLCXDQZRec);
            line.setText("HJMC", name);
            line.setInt("HJLX", kind);
            rows.push_back(line);
        }
        return RecordsToVariant(rows);
    }
    // RunWriteOperation fills the status, answered key and message back into the Answer's own
    // fields, and the tests read them from there.
    Answer run(const WriteOperation& write, Variant head, Variant lines = Variant()) {
        Answer a{Variant(write.code), std::move(head), std::move(lines)};
        RunWriteOperation(session(), write, a.OpZT, a.StrList, a.MS);
        return a;
    }
    int count(const char* table) {
        return select(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)))
            .value(0, 0)
            .toInt();
    }
    // Steps are sorted, so the expected lists follow that sort order rather than the order in
    // which they were sent.
    QStringList lineSteps(const QString& head) {
        return column(
            QStringLiteral("SELECT Step FROM TTestLine WHERE Head = '%1' ORDER BY Step").arg(head),
            u"Step");
    }
};

// On an empty table the first head is answered as H1, and all three of its lines are stored under
// that code.
TEST_P(HeadAndLines, HeadAndEveryLineCommitTogetherUnderTheAnsweredKey) {
    Answer a =
        run(kOwnRefusal, Head(1, "用车审批"), Lines({{"部门", 1}, {"车队", 2}, {"领导", 3}}));
    EXPECT_EQ(a.OpZT, Variant(1));
    EXPECT_EQ(a.MS, Variant(T(QStringLiteral("操作成功!"))));
    EXPECT_EQ(a.StrList, Variant("H1"));
    EXPECT_EQ(
        lineSteps(QStringLiteral("H1")),
        QStringList({QStringLiteral("车队"), QStringLiteral("部门"), QStringLiteral("领导")}));

    // No lines at all: the head alone.
    a = run(kOwnRefusal, Head(1, "无环节"));
    // With no lines sent, a second head (H2) is added on its own, and the three lines from before
    // stay as they were.
    EXPECT_EQ(a.OpZT, Variant(1));
    EXPECT_EQ(count("TTestHead"), 2);
    EXPECT_EQ(count("TTestLine"), 3);
}

// The third line has kind 0 and breaks the CHECK; the head and the two lines already written are
// all undone.
TEST_P(HeadAndLines, AFailingLineUndoesTheHeadAndTheLinesBeforeIt) {
    Answer a = run(kOwnRefusal, Head(1, "用车审批"), Lines({{"部门", 1}, {"车队", 2}, {"坏", 0}}));
    EXPECT_EQ(a.OpZT, Variant(-1));
    EXPECT_EQ(a.MS, Variant(T(QStringLiteral("操作失败!"))));
    EXPECT_EQ(count("TTestHead"), 0);
    EXPECT_EQ(count("TTestLine"), 0);

    // Lines that are no array of records fail the same way.
    a = run(kOwnRefusal, Head(1, "用车审批"), Variant("不是数组"));
    // A head count of 0 shows the head written before the bad lines argument was found did not
    // survive.
    EXPECT_EQ(a.OpZT, Variant(-1));
    EXPECT_EQ(a.MS, Variant(T(QStringLiteral("操作失败!"))));
    EXPECT_EQ(count("TTestHead"), 0);
}

TEST_P(HeadAndLines, ARefusedHeadWritesNothingAndAnswersAsDeclared) {
    // The empty name is refused by TestHead itself; the two operations differ only in which text
    // comes back.
    Answer own = run(kOwnRefusal, Head(1, ""), Lines({{"部门", 1}}));
    EXPECT_EQ(own.OpZT, Variant(-1));
    EXPECT_EQ(own.MS, Variant(T(QStringLiteral("名称不能为空!"))));
    Answer fixed = run(kFixedRefusal, Head(1, ""), Lines({{"部门", 1}}));
    EXPECT_EQ(fixed.OpZT, Variant(-1));
    EXPECT_EQ(fixed.MS, Variant(T(QStringLiteral("操作失败!"))));
    EXPECT_EQ(count("TTestHead") + count("TTestLine"), 0);

    // A head that is not a record gets the submission-error text, not either of the two refusal
    // texts.
    Answer bad = run(kOwnRefusal, Variant("不是记录"), Lines({{"部门", 1}}));
    EXPECT_EQ(bad.OpZT, Variant(-1));
    EXPECT_EQ(bad.MS, Variant(T(QStringLiteral("提交数据错误，请核查！"))));
}

TEST_P(HeadAndLines, AHeadWhoseModeWritesNoLinesIgnoresThem) {
    // The first run creates H1 with one line; the second run deletes H1 in mode 3, and its new
    // line is never written.
    run(kOwnRefusal, Head(1, "用车审批"), Lines({{"部门", 1}}));
    Answer a = run(kOwnRefusal, Head(3, "用车审批", "H1"), Lines({{"车队", 2}}));
    EXPECT_EQ(a.OpZT, Variant(1));
    EXPECT_EQ(count("TTestHead"), 0);
    // TestHead deletes only the head, so the line from the first run is still there.
    EXPECT_EQ(lineSteps(QStringLiteral("H1")), QStringList({QStringLiteral("部门")}));
}

// Instantiates the TEST_P cases above for the engines that the macro provides.
FLEET_DB_TEST_ENGINES(HeadAndLines);

} // namespace
