// Requests along approval flows (operations 60 to 64): the state and current step follow
// the signatures; only a named signer of the current step signs, as the session's user;
// refusal ends a request, a return for changes rewinds it; the flow queues the text
// messages with the staff records' mobile numbers. The whole life cycle ends in a dispatch
// and its return.

#include "VehicleUseFixture.h"

using namespace fleet;
using namespace fleet::ops::test;

namespace {

// Each test starts with four persons who may sign and one flow, created as user 1000, with two
// steps.
class Approval : public VehicleUseTest {
protected:
    void SetUp() override {
        VehicleUseTest::SetUp();
        // The names given here are the ones the flow's step signer texts refer to; 2004 acts as
        // the applicant in the tests.
        person(QStringLiteral("2001"), S(u"王科长"), QStringLiteral("13900000001"));
        person(QStringLiteral("2002"), S(u"李处长"), QStringLiteral("13900000002"));
        person(QStringLiteral("2003"), S(u"赵主任"), QStringLiteral("13900000003"));
        person(QStringLiteral("2004"), S(u"张敏"), QStringLiteral("13900000004"));
        // Step 1: any one of two; step 2: both of two.
        const Answer a =
            flow(1, QString(), "用车审批",
                 {{"部门审批", 1, "王科长，李处长"}, {"领导审批", 2, "李处长、赵主任"}});
        // The two steps separate their signer names differently, with "，" and "、", and the flow is
        // still accepted.
        ASSERT_TRUE(Done(a)) << a.MS.toText();
        // After SetUp this flow is the only row in TLCXD.
        flowCode = select(QStringLiteral("select LCID from TLCXD")).value(0, 0).toString();
    }

    struct StepRow {
        const char* name;
        int kind;
        const char* signers;
    };
    // The mode is 1 to create, 2 to edit and 3 to delete, as the tests use it. The steps go as a
    // list of TLCXDQZRec records in the third argument, and an empty list sends an empty Variant.
    Answer flow(int mode, const QString& code, const char* name, std::vector<StepRow> steps) {
        Record head(TLCXDRec);
        head.setInt("OP", mode);
        head.setText("LCID", code.toStdString());
        head.setText("LCMC", name);
        std::vector<Record> lines;
        for (const StepRow& s : steps) {
            Record line(TLCXDQZRec);
            line.setText("HJMC", s.name);
            line.setInt("HJLX", s.kind);
            line.setText("HJQZ", s.signers);
            lines.push_back(line);
        }
        Variant packed;
        RecordToVariant(head, packed);
        return call(Variant(60), packed, lines.empty() ? Variant() : RecordsToVariant(lines));
    }
    // Unlike Order(), a name in `more` that is not among the defaults is dropped. The defaults
    // carry a made-up flow name and a false entrant, SQZDR/SQZDID; the first test shows the server
    // replaces these.
    Answer request(int mode = 1, const QString& code = {}, Fields more = {}) {
        Fields f = {{"Op", mode},
                    {"CCCode", code.toStdString()},
                    {"SQLCID", flowCode.toStdString()},
                    {"SQLCMC", "随便写的名字"},
                    {"SQBMMC", "第一车队"},
                    {"SQR", "张敏"},
                    {"SQZDR", "冒名者"},
                    {"SQZDID", "9999"},
                    {"SQDT", Today()},
                    {"SQBedt", Today() + 1 + 8.0 / 24},
                    {"SQEndt", Today() + 1 + 18.0 / 24},
                    {"SQDD", "首都机场"},
                    {"SQRS", "3"},
                    {"SQYY", "接待来访客户"}};
        for (auto& [name, value] : more)
            for (auto& field : f)
                if (field.first == name) field.second = value;
        return write(62, TCLSQRec, f);
    }
    /// Operation 61 as `user`; QZR names someone else on purpose: it must not count.
    Answer sign(const char* user, const QString& code, int decision, const char* comment = "") {
        // The session stays signed in as `user` after this call, so later writes run as that user
        // unless actAs() switches again.
        actAs(QString::fromLatin1(user));
        return write(61, TCLSPQZRec,
                     {{"CCCode", code.toStdString()},
                      {"QZR", "赵主任"},
                      {"QZZT", decision},
                      {"Remark", comment}});
    }
    /// Operation 63 as `user` on the step the screen showed.
    Answer step(const char* user, const QString& code, int shownStep, int decision) {
        // UserID and UserName name 2003 whoever signs; the first test shows the stored signer
        // follows the session's user instead.
        actAs(QString::fromLatin1(user));
        return write(63, TFlowRec,
                     {{"CCCode", code.toStdString()},
                      {"HJ", shownStep},
                      {"isType", decision},
                      {"isRestore", "同意"},
                      {"UserID", "2003"},
                      {"UserName", "赵主任"}});
    }
    /// 状态 and 当前步骤 of the request as the list shows them.
    std::pair<QString, QString> state(const QString& code) {
        // The list is read as 1000, and an empty pair comes back if the code is not on it.
        db::ResultSet r = as(QStringLiteral("1000"), QStringLiteral("prTCLSQ_Sel '','','','1000'"));
        for (int i = 0; i < r.rowCount(); ++i)
            if (r.value(i, u"编号").toString() == code)
                return {r.value(i, u"状态").toString(), r.value(i, u"当前步骤").toString()};
        return {};
    }
    QStringList waitingFor(const char* user) {
        QStringList codes;
        db::ResultSet r = as(QString::fromLatin1(user),
                             QStringLiteral("prTCLSQDB_Sel '%1'").arg(QString::fromLatin1(user)));
        for (int i = 0; i < r.rowCount(); ++i)
            codes << r.value(i, u"编号").toString();
        return codes;
    }
    /// A list as `user` sees it; the session then continues as before.
    db::ResultSet as(const QString& user, const QString& callForm) {
        // The previous user is signed in again, so the caller's session is unchanged afterwards.
        const QString before = session().userId();
        actAs(user);
        db::ResultSet r = select(callForm);
        actAs(before);
        return r;
    }
    /// The queued messages as "recipient mobile: text", oldest first.
    QStringList messages() {
        QStringList out;
        // Only unsent rows (ZT 0) are read, and SMid breaks ties between messages queued at the
        // same time.
        db::ResultSet r = select(QStringLiteral("select JSR, Mobile, Content from TSendMessage "
                                                "where ZT = 0 order by Dt, SMid"));
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString() + QLatin1Char(' ') + r.value(i, 1).toString() +
                       QStringLiteral(": ") + r.value(i, 2).toString();
        return out;
    }
    // Every queued message is deleted, so the next check sees only what later operations queue.
    void clearMessages() { exec(QStringLiteral("delete from TSendMessage")); }

    QString flowCode;
};

TEST_P(Approval, ARequestRunsBothKindsOfStepsAndIsDispatchedAndReturned) {
    actAs(QStringLiteral("2004"));
    const Answer created = request();
    ASSERT_TRUE(Done(created));
    const QString code = Key(created);
    // A new request waits on the flow's first step.
    EXPECT_EQ(state(code), std::make_pair(S(u"审批中"), S(u"部门审批")));
    // The entrant is the session's user; the flow's name is the flow's own.
    db::ResultSet stored = select(QStringLiteral("prTCLSQid_Sel '%1'").arg(code));
    EXPECT_EQ(stored.value(0, u"SQZDID").toString(), QStringLiteral("2004"));
    EXPECT_EQ(stored.value(0, u"SQZDR").toString(), S(u"张敏"));
    EXPECT_EQ(stored.value(0, u"SQLCMC").toString(), S(u"用车审批"));
    // One message goes to each step-1 signer, in the order they are named in the step.
    const QStringList first = messages();
    ASSERT_EQ(first.size(), 2);
    EXPECT_TRUE(first[0].startsWith(S(u"王科长 13900000001: ")));
    EXPECT_TRUE(first[1].startsWith(S(u"李处长 13900000002: ")));
    EXPECT_TRUE(first[0].contains(code) && first[0].contains(S(u"部门审批")));
    // 2003 signs only in step 2, so nothing waits for them yet.
    EXPECT_EQ(waitingFor("2001"), QStringList{code});
    EXPECT_EQ(waitingFor("2003"), QStringList());
    clearMessages();

    // Kind 1: one signature of either signer completes the step.
    ASSERT_TRUE(Done(sign("2001", code, 1, "同意")));
    // One signature completes a kind-1 step; the messages now go to both step-2 signers, and 赵主任
    // is second.
    EXPECT_EQ(state(code), std::make_pair(S(u"审批中"), S(u"领导审批")));
    EXPECT_EQ(waitingFor("2002"), QStringList{code});
    EXPECT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages()[1].startsWith(S(u"赵主任 13900000003: ")));
    clearMessages();
    // The stored signer is the session user's name, not the QZR value of 赵主任 that sign() sent.
    EXPECT_EQ(select(QStringLiteral("select QZR from TCLSPQZ")).value(0, 0).toString(),
              S(u"王科长"));

    // Kind 2: both must sign; the first signature keeps the step.
    ASSERT_TRUE(Done(step("2002", code, 2, 1)));
    // After one of two kind-2 signatures, the signer stops waiting, the other still waits and no
    // message is queued.
    EXPECT_EQ(state(code), std::make_pair(S(u"审批中"), S(u"领导审批")));
    EXPECT_EQ(waitingFor("2002"), QStringList());
    EXPECT_EQ(waitingFor("2003"), QStringList{code});
    EXPECT_TRUE(messages().isEmpty());
    // One row comes back per step: step 1 is finished and step 2 is current with its one signature
    // so far.
    db::ResultSet progress = select(QStringLiteral("prTCLSQLC_Sel '%1'").arg(code));
    ASSERT_EQ(progress.rowCount(), 2);
    EXPECT_EQ(progress.value(0, u"步骤状态").toString(), S(u"已完成"));
    EXPECT_EQ(progress.value(1, u"步骤状态").toString(), S(u"当前步骤"));
    EXPECT_EQ(progress.value(1, u"已签字").toString(), S(u"李处长"));
    EXPECT_EQ(progress.value(1, u"签字类型").toString(), S(u"指定人签字"));

    // The second kind-2 signature approves the request, clears the current step and tells only the
    // applicant.
    ASSERT_TRUE(Done(step("2003", code, 2, 1)));
    EXPECT_EQ(state(code), std::make_pair(S(u"已审批"), QString()));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(S(u"张敏 13900000004: ")));
    EXPECT_TRUE(messages()[0].contains(S(u"审批通过")));
    // The log has one row per signature: one for step 1 and two for step 2.
    db::ResultSet log = select(QStringLiteral("prTCLSPQZ_Sel '%1'").arg(code));
    ASSERT_EQ(log.rowCount(), 3);
    EXPECT_EQ(log.value(2, u"签字人").toString(), S(u"赵主任"));
    EXPECT_EQ(log.value(2, u"签字结果").toString(), S(u"同意"));
    // This counts TFlow after the two operation 63 signatures.
    EXPECT_EQ(select(QStringLiteral("select count(*) from TFlow")).value(0, 0).toInt(), 2);

    // Approved: the dispatcher sends a vehicle and takes it back; the use is recorded.
    actAs(QStringLiteral("1000"));
    // V1 starts at reading 1000, so returning it at 1080 is consistent with its stored reading.
    const Answer out = dispatch(Plate(1), {{"YCR", "张敏"}, {"PCSPR", "赵主任"}});
    ASSERT_TRUE(Done(out));
    ASSERT_TRUE(Done(giveBack(Key(out), Plate(1), 1000, 1080)));
    // The return puts V1 back in state 1.
    EXPECT_EQ(vehicleState(QStringLiteral("V1")), 1);
    // The use record sends SCRID 9999, but the stored value checked below is 1000, the session's
    // user.
    ASSERT_TRUE(Done(write(64, TCLSQPCSCRec,
                           {{"CCCode", code.toStdString()},
                            {"SCBedt", Today() + 1 + 8.0 / 24},
                            {"SCEndt", Today() + 1 + 17.0 / 24},
                            {"SCLC", 80.0},
                            {"SCR", "调度员"},
                            {"SCRID", "9999"},
                            {"SCDT", Today() + 1 + 17.0 / 24}})));
    EXPECT_EQ(state(code).first, S(u"已完成"));
    EXPECT_EQ(select(QStringLiteral("select SCRID from TCLSQPCSC")).value(0, 0).toString(),
              QStringLiteral("1000"));
    // A completed request refuses any further signature.
    EXPECT_TRUE(Refused(sign("2001", code, 1), S(u"已完成")));
}

TEST_P(Approval, OnlyANamedSignerOfTheCurrentStepSignsAndOnlyOnce) {
    actAs(QStringLiteral("2004"));
    const QString code = Key(request());
    struct Case {
        const char* user;
        int decision;
        const char16_t* message;
    };
    const Case refused[] = {
        {"2003", 1, u"不是当前步骤“部门审批”的签字人"}, // a signer of step 2 only
        {"2004", 1, u"不是当前步骤"},                   // the applicant
        {"1000", 1, u"不是当前步骤"},                   // the administrator, not named
        {"2001", 7, u"无效的签字状态"},
    };
    // Each case signs in as its user before signing, and every one must be refused with its own
    // message.
    for (const Case& c : refused)
        EXPECT_TRUE(Refused(sign(c.user, code, c.decision), S(c.message))) << c.user;
    // The screen showed step 2 while step 1 is still current, so the server asks for a refresh.
    EXPECT_TRUE(Refused(step("2001", code, 2, 1), S(u"请刷新")));
    // None of the refused attempts stored a signature.
    EXPECT_EQ(select(QStringLiteral("select count(*) from TCLSPQZ")).value(0, 0).toInt(), 0);
    EXPECT_TRUE(Refused(sign("2001", QStringLiteral("NOPE"), 1), S(u"不存在")));

    ASSERT_TRUE(Done(sign("2001", code, 1)));
    // 2001's signature already completed step 1, so 2002's signature is the first of step 2; a
    // second one from 2002 is refused.
    ASSERT_TRUE(Done(sign("2002", code, 1)));
    EXPECT_TRUE(Refused(sign("2002", code, 1), S(u"不能重复签字")));
    // The applicant may no longer change it, nor delete it once approved.
    actAs(QStringLiteral("2004"));
    // Mode 2 changes a request and mode 3 deletes it.
    EXPECT_TRUE(Refused(request(2, code), S(u"已开始审批")));
    // 2003 is the second signer of step 2, so this approves the request.
    ASSERT_TRUE(Done(sign("2003", code, 1)));
    actAs(QStringLiteral("2004"));
    EXPECT_TRUE(Refused(request(2, code), S(u"已审批")));
    EXPECT_TRUE(Refused(request(3, code), S(u"不能删除")));
    EXPECT_TRUE(Refused(sign("2001", code, 1), S(u"已审批")));
}

TEST_P(Approval, ARefusalEndsTheRequestAndAReturnForChangesRewindsItToTheFirstStep) {
    actAs(QStringLiteral("2004"));
    const QString refusedCode = Key(request());
    const QString returnedCode = Key(request());
    clearMessages();

    // Decision 2 refuses the request, and the current step stays where the refusal happened.
    ASSERT_TRUE(Done(sign("2002", refusedCode, 2, "时间冲突")));
    EXPECT_EQ(state(refusedCode), std::make_pair(S(u"已拒绝"), S(u"部门审批")));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(S(u"张敏 13900000004: ")));
    EXPECT_TRUE(messages()[0].contains(S(u"李处长拒绝")));
    EXPECT_TRUE(Refused(sign("2001", refusedCode, 1), S(u"已拒绝")));
    actAs(QStringLiteral("2004"));
    EXPECT_TRUE(Refused(request(2, refusedCode), S(u"已拒绝")));
    clearMessages();

    ASSERT_TRUE(Done(sign("2001", returnedCode, 1)));
    ASSERT_TRUE(Done(sign("2003", returnedCode, 1)));
    // Decision 3 returns the request for changes after 2003 has already signed step 2.
    ASSERT_TRUE(Done(sign("2002", returnedCode, 3, "请补充人数")));
    // The step shown stays 领导审批 until the applicant changes the request.
    EXPECT_EQ(state(returnedCode), std::make_pair(S(u"退回修改"), S(u"领导审批")));
    EXPECT_TRUE(messages().last().contains(S(u"退回修改")));
    EXPECT_TRUE(Refused(sign("2003", returnedCode, 1), S(u"退回修改")));
    EXPECT_EQ(waitingFor("2001"), QStringList());
    clearMessages();

    // The applicant's change starts a new round: the earlier signatures no longer count.
    actAs(QStringLiteral("2004"));
    // The change sets the request back to the first step and messages both step-1 signers again.
    ASSERT_TRUE(Done(request(2, returnedCode, {{"SQRS", "5"}})));
    EXPECT_EQ(state(returnedCode), std::make_pair(S(u"审批中"), S(u"部门审批")));
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(waitingFor("2001"), QStringList{returnedCode});
    ASSERT_TRUE(Done(sign("2001", returnedCode, 1)));
    // 2003 signed in the first round too, yet the request stays in approval until 2002 also signs
    // again.
    ASSERT_TRUE(Done(sign("2003", returnedCode, 1)));
    EXPECT_EQ(state(returnedCode).first, S(u"审批中"));
    ASSERT_TRUE(Done(sign("2002", returnedCode, 1)));
    EXPECT_EQ(state(returnedCode).first, S(u"已审批"));
    db::ResultSet log = select(QStringLiteral("prTCLSPQZ_Sel '%1'").arg(returnedCode));
    // Six rows are three signatures in each of the two rounds; row 2 is the return for changes and
    // row 5 belongs to round 2.
    ASSERT_EQ(log.rowCount(), 6);
    EXPECT_EQ(log.value(2, u"签字结果").toString(), S(u"退回修改"));
    EXPECT_EQ(log.value(2, u"意见").toString(), S(u"请补充人数"));
    EXPECT_EQ(log.value(5, u"轮次").toInt(), 2);
}

TEST_P(Approval, RequestsNeedAFlowWithStepsAndAFlowInUseIsNotChanged) {
    actAs(QStringLiteral("2004"));
    // An empty flow, an unknown flow and an empty applicant are each refused with their own
    // message.
    EXPECT_TRUE(Refused(request(1, {}, {{"SQLCID", ""}}), S(u"请选择审批流程!")));
    EXPECT_TRUE(Refused(request(1, {}, {{"SQLCID", "NOPE"}}), S(u"不存在")));
    EXPECT_TRUE(Refused(request(1, {}, {{"SQR", ""}}), S(u"申请人不能为空!")));
    actAs(QStringLiteral("1000"));
    // A flow without steps can be created, but a request on it is refused below.
    const Answer empty = flow(1, QString(), "空流程", {});
    ASSERT_TRUE(Done(empty));
    EXPECT_EQ(empty.MS.toText(), T(S(u"操作成功!")));
    const QString emptyCode =
        select(QStringLiteral("select LCID from TLCXD where LCMC = :N"), {S(u"空流程")})
            .value(0, 0)
            .toString();
    EXPECT_TRUE(Refused(request(1, {}, {{"SQLCID", T(emptyCode)}}), S(u"没有步骤")));
    // A request may name its flow by the name, too.
    const Answer byName = request(1, {}, {{"SQLCID", "用车审批"}});
    ASSERT_TRUE(Done(byName));

    // The flow has a request in approval: neither changed nor deleted.
    EXPECT_TRUE(Refused(flow(2, flowCode, "用车审批", {{"新步骤", 1, "王科长"}}), S(u"不能修改")));
    EXPECT_TRUE(Refused(flow(3, flowCode, "用车审批", {}), S(u"不能删除")));
    actAs(QStringLiteral("2004"));
    ASSERT_TRUE(Done(request(3, Key(byName))));
    actAs(QStringLiteral("1000"));

    // Edit replaces the steps in the order sent; a step naming no staff member undoes all.
    ASSERT_TRUE(Done(flow(
        2, flowCode, "用车审批",
        {{"车队审核", 1, "王科长"}, {"部门审批", 2, "李处长,赵主任"}, {"领导审批", 1, "赵主任"}})));
    // The unknown signer fails the whole edit, so the three steps just saved stay, as the tree
    // check below confirms.
    EXPECT_TRUE(
        Refused(flow(2, flowCode, "用车审批", {{"车队审核", 1, "没这个人"}}), S(u"操作失败!")));
    // Kind 5 is neither of the two kinds the flows use, and the create fails.
    EXPECT_TRUE(Refused(flow(1, QString(), "另一个", {{"坏步骤", 5, "王科长"}}), S(u"操作失败!")));
    EXPECT_TRUE(Refused(flow(1, QString(), "用车审批", {}), S(u"已存在")));
    // The tree holds flow rows and step rows, and each step row's Prid is its flow's code.
    db::ResultSet tree = select(QStringLiteral("prTLCXD_Sel ''"));
    EXPECT_EQ(tree.columnNames(), QStringList({S(u"编号"), QStringLiteral("Prid"), S(u"流程名称"),
                                               S(u"签字类型"), S(u"签字人"), S(u"备注")}));
    QStringList steps;
    for (int r = 0; r < tree.rowCount(); ++r)
        if (tree.value(r, u"Prid").toString() == flowCode)
            steps << tree.value(r, u"流程名称").toString() + QLatin1Char('/') +
                         tree.value(r, u"签字人").toString();
    EXPECT_EQ(steps, QStringList({S(u"车队审核/王科长"), S(u"部门审批/李处长,赵主任"),
                                  S(u"领导审批/赵主任")}));
    // Two rows match the two flows that exist at this point.
    EXPECT_EQ(select(QStringLiteral("prTGetCombox_Sel 6,'1000'")).rowCount(), 2);

    // Delete ignores the steps sent with it.
    ASSERT_TRUE(Done(flow(3, emptyCode, "空流程", {{"步骤", 1, "王科长"}})));
    // The steps sent with the delete are not stored.
    EXPECT_EQ(select(QStringLiteral("select count(*) from TLCXDQZ where LCID = :C"), {emptyCode})
                  .value(0, 0)
                  .toInt(),
              0);
    // Only 用车审批 remains.
    EXPECT_EQ(select(QStringLiteral("select count(*) from TLCXD")).value(0, 0).toInt(), 1);
}

TEST_P(Approval, TheRequestListHasItsColumnsAndShowsTheUsersUnits) {
    actAs(QStringLiteral("2004"));
    // The second request has another unit name and a reason containing 会议.
    ASSERT_TRUE(Done(request()));
    ASSERT_TRUE(Done(request(1, {}, {{"SQBMMC", "外单位"}, {"SQYY", "参加会议"}})));
    db::ResultSet all = select(QStringLiteral("prTCLSQ_Sel '','','','1000'"));
    EXPECT_EQ(
        all.columnNames(),
        QStringList({S(u"编号"), S(u"状态"), S(u"流程名称"), S(u"当前步骤"), S(u"申请单位"),
                     S(u"申请人"), S(u"申请日期"), S(u"预计用车开始时间"), S(u"预计用车结束时间"),
                     S(u"接待位置"), S(u"路线"), S(u"送达目的地"), S(u"同行领导"), S(u"人数"),
                     S(u"联系电话"), S(u"用车事由"), S(u"备注")}));
    EXPECT_EQ(all.rowCount(), 2);
    // The first argument filters by text: '会议' matches only the second request.
    EXPECT_EQ(select(QStringLiteral("prTCLSQ_Sel '会议','','','1000'")).rowCount(), 1);
    // A range of today to today includes both requests made today, and a range in 2000 includes
    // none.
    EXPECT_EQ(select(QStringLiteral("prTCLSQ_Sel '','%1','%1','1000'").arg(TodayText())).rowCount(),
              2);
    EXPECT_EQ(select(QStringLiteral("prTCLSQ_Sel '','2000-01-01','2000-01-02','1000'")).rowCount(),
              0);
    // 王科长 may see only 第一车队 (his scope from the fixture): the other unit's request is not
    // his, and not his own.
    actAs(QStringLiteral("2001"));
    EXPECT_EQ(select(QStringLiteral("prTCLSQ_Sel '','','','2001'")).rowCount(), 1);
}

// The parameterised tests of Approval are instantiated here; without this line none of them run.
FLEET_DB_TEST_ENGINES(Approval);

} // namespace
