// Vehicle-use requests (TCLSQ), approval flows (TLCXD, TLCXDQZ) and their signatures
// (TCLSPQZ, TFlow), returns against a request (TCLSQPCSC), and the text messages the flow
// queues (TSendMessage).
//
// A request's state (ZT) and current step (DQHJ) are derived from the signatures of its
// current round (SPLC) against its flow's steps, and stored after every change so that the
// lists can read them: a refusal ends the request, a return for changes waits for the
// applicant's edit, which starts a new round at the first step; when every step is complete
// the request is approved and may be dispatched. Only a named signer of the current step
// signs, always as the session's user.

#include "BusinessProcedures.h"

#include "ProcedureKit.h"
#include "RowWriter.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

#include <optional>

namespace fleet::db {

namespace {

using namespace proc;

QString U(const char16_t* text) {
    return QString::fromUtf16(text);
}

/// A request's state (`TCLSQ.ZT`).
enum RequestState { kInApproval = 0, kApproved = 1, kRefused = 2, kReturned = 3, kFinished = 4 };
constexpr CodeText kRequestStates[] = {
    {kInApproval, "审批中"}, {kApproved, "已审批"}, {kRefused, "已拒绝"},
    {kReturned, "退回修改"}, {kFinished, "已完成"},
};
/// A signature's decision (`TCLSPQZ.QZZT`, `TFlow.isType`).
enum Decision { kAgree = 1, kRefuse = 2, kReturn = 3 };
constexpr CodeText kDecisions[] = {{kAgree, "同意"}, {kRefuse, "拒绝"}, {kReturn, "退回修改"}};
/// A step's kind (`TLCXDQZ.HJLX`).
constexpr CodeText kStepKinds[] = {{1, "任意人签字"}, {2, "指定人签字"}};

QString Now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

/// The names of a step's signers: HJQZ separates them by commas (full- or half-width),
/// semicolons, enumeration commas or blanks.
QStringList Signers(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[,，;；、\\s]+"));
    QStringList names;
    for (const QString& name : text.split(separators, Qt::SkipEmptyParts))
        if (!names.contains(name)) names << name;
    return names;
}

/// The staff name of a user id (logins are staff rows), or "" when there is none.
QString StaffName(Database& db, const QString& userId) {
    return ScalarValue(db, QStringLiteral("SELECT ZYName FROM TZY WHERE ZYCode = :C"), {userId})
        .toString();
}

// ---- the text messages ----

/// Queues one message for a person named in the staff records; the mobile number is the
/// staff record's (empty when it has none, which the sending records as invalid).
void QueueMessage(Database& db, const QString& request, const QString& name,
                  const QString& content) {
    const QVariant mobile =
        ScalarValue(db,
                    QStringLiteral("SELECT z.LXSJ FROM TZY a JOIN TZYZL z ON z.ZYID = a.ZYCode "
                                   "WHERE a.ZYName = :N ORDER BY a.ZYCode"),
                    {name});
    Execute(db,
            QStringLiteral("INSERT INTO TSendMessage (SMid, CCCode, JSR, Mobile, Content, Dt, ZT) "
                           "VALUES (:S, :C, :N, :M, :T, :D, 0)"),
            {NewCode(db, QStringLiteral("TSendMessage"), QStringLiteral("SMid")), request, name,
             mobile.isNull() ? QStringLiteral("") : mobile.toString().trimmed(), content, Now()});
}

// ---- steps and the derived state ----

struct Step {
    int number;
    QString name;
    int kind;
    QStringList signers;
};

std::vector<Step> FlowSteps(Database& db, const QString& flow) {
    Statement st(db, QStringLiteral("SELECT HJ, HJMC, HJLX, HJQZ FROM TLCXDQZ WHERE LCID = :F "
                                    "ORDER BY HJ"));
    st.bind(QStringLiteral("F"), flow);
    const ResultSet rows = st.open();
    std::vector<Step> steps;
    for (int r = 0; r < rows.rowCount(); ++r)
        steps.push_back({rows.value(r, 0).toInt(), rows.value(r, 1).toString(),
                         rows.value(r, 2).toInt(), Signers(rows.value(r, 3).toString())});
    return steps;
}

struct Request {
    QString code, flow, applicant;
    int state = kInApproval, step = 0, round = 1;
};

std::optional<Request> LoadRequest(Database& db, const QString& code) {
    Statement st(db, QStringLiteral("SELECT SQLCID, SQR, ZT, coalesce(DQHJ, 0), SPLC FROM TCLSQ "
                                    "WHERE CCCode = :C"));
    st.bind(QStringLiteral("C"), code);
    const ResultSet r = st.open();
    if (r.isEmpty()) return std::nullopt;
    return Request{code,
                   r.value(0, 0).toString(),
                   r.value(0, 1).toString(),
                   r.value(0, 2).toInt(),
                   r.value(0, 3).toInt(),
                   r.value(0, 4).toInt()};
}

/// The state and current step that the signatures of the request's round give; a finished
/// request (returned against) stays finished.
std::pair<int, int> Derive(Database& db, const Request& request) {
    if (request.state == kFinished) return {kFinished, 0};
    Statement st(db, QStringLiteral("SELECT HJ, QZR, QZZT FROM TCLSPQZ WHERE CCCode = :C AND "
                                    "SPLC = :R ORDER BY QZDT, QZID"));
    st.bind(QStringLiteral("C"), request.code);
    st.bind(QStringLiteral("R"), request.round);
    const ResultSet signatures = st.open();
    for (int r = 0; r < signatures.rowCount(); ++r) {
        const int decision = signatures.value(r, 2).toInt();
        if (decision == kRefuse) return {kRefused, signatures.value(r, 0).toInt()};
        if (decision == kReturn) return {kReturned, signatures.value(r, 0).toInt()};
    }
    for (const Step& step : FlowSteps(db, request.flow)) {
        QStringList signedBy;
        for (int r = 0; r < signatures.rowCount(); ++r)
            if (signatures.value(r, 0).toInt() == step.number &&
                step.signers.contains(signatures.value(r, 1).toString()))
                signedBy << signatures.value(r, 1).toString();
        const bool complete =
            step.kind == 2
                ? std::all_of(step.signers.begin(), step.signers.end(),
                              [&](const QString& name) { return signedBy.contains(name); })
                : !signedBy.isEmpty();
        if (!complete) return {kInApproval, step.number};
    }
    return {kApproved, 0};
}

/// Stores the derived state and queues what it means: the signers of a step that the
/// request has just reached, or the applicant's news of its end.
void Advance(Database& db, const QString& code, const QString& signer = {}) {
    Request request = *LoadRequest(db, code);
    const auto [state, step] = Derive(db, request);
    Execute(db, QStringLiteral("UPDATE TCLSQ SET ZT = :Z, DQHJ = :H WHERE CCCode = :C"),
            {state, step == 0 ? QVariant() : QVariant(step), code});
    const bool moved = state != request.state || step != request.step || signer.isEmpty();
    if (!moved) return;
    switch (state) {
    case kInApproval:
        for (const Step& s : FlowSteps(db, request.flow))
            if (s.number == step)
                for (const QString& name : s.signers)
                    QueueMessage(db, code, name,
                                 QStringLiteral("用车申请单%1（申请人：%2）等待您审批（%3）。")
                                     .arg(code, request.applicant, s.name));
        break;
    case kApproved:
        QueueMessage(db, code, request.applicant,
                     QStringLiteral("您的用车申请单%1已审批通过，可以派车。").arg(code));
        break;
    case kRefused:
        QueueMessage(db, code, request.applicant,
                     QStringLiteral("您的用车申请单%1已被%2拒绝。").arg(code, signer));
        break;
    case kReturned:
        QueueMessage(db, code, request.applicant,
                     QStringLiteral("您的用车申请单%1被%2退回修改。").arg(code, signer));
        break;
    default:
        break;
    }
}

/// Whether the request's current round holds any signature.
bool SigningStarted(Database& db, const QString& code) {
    return Exists(db,
                  QStringLiteral("SELECT 1 FROM TCLSPQZ s JOIN TCLSQ q ON q.CCCode = s.CCCode "
                                 "AND q.SPLC = s.SPLC WHERE s.CCCode = :C"),
                  {code});
}

// ---- approval flows (operation 60) ----

/// Requests still being approved along a flow: its steps must not change under them.
std::optional<ResultSet> RefuseIfFlowInUse(RowWrite& row, const char16_t* doing) {
    if (Exists(row.c.db, QStringLiteral("SELECT 1 FROM TCLSQ WHERE SQLCID = :F AND ZT IN (0, 3)"),
               {row.code}))
        return row.refuse(
            QStringLiteral("该流程有正在审批的用车申请，不能%1！").arg(QString::fromUtf16(doing)));
    return std::nullopt;
}

// prTLCXD_Add :OP,:LCID,:LCMC,:Remark — the flow head; its steps follow through
// prTLCXDQZ_Add in the same transaction, so an edit drops the old steps. A flow that
// requests are still going through is neither changed nor deleted.
const RowSpec kFlow{
    .table = "TLCXD",
    .key = "LCID",
    .mode = "OP",
    .what = u"该流程",
    .columns = "LCMC, Remark",
    .required = {{"LCMC", u"流程名称不能为空!"}},
    .unique = {{"LCMC", u"对不起,流程名称:\"%1\"已存在!"}},
    .dependents = {{"TLCXDQZ", "LCID = :C"}},
    .validate = [](RowWrite& row) -> std::optional<ResultSet> {
        if (row.mode == 2) return RefuseIfFlowInUse(row, u"修改");
        return std::nullopt;
    },
    .afterWrite =
        [](RowWrite& row) {
            Execute(row.c.db, QStringLiteral("DELETE FROM TLCXDQZ WHERE LCID = :C"), {row.code});
        },
    .beforeDelete = [](RowWrite& row) { return RefuseIfFlowInUse(row, u"删除"); },
};

// prTLCXDQZ_Add :LCID,:HJMC,:HJLX,:HJQZ — the flow's next step. A step of an unknown kind,
// without signers or naming someone who is not in the staff records could never be
// signed: it fails, and with it the whole flow.
ResultSet PrTLCXDQZAdd(ProcedureContext& c) {
    const QString flow = Arg(c, u"LCID");
    const int kind = c.arg(u"HJLX").toInt();
    const QString name = Arg(c, u"HJMC");
    const QStringList signers = Signers(Arg(c, u"HJQZ"));
    if (!Exists(c.db, QStringLiteral("SELECT 1 FROM TLCXD WHERE LCID = :F"), {flow}))
        throw DbError(QStringLiteral("流程“%1”不存在").arg(flow));
    if (kind != 1 && kind != 2) throw DbError(QStringLiteral("步骤“%1”的签字类型无效").arg(name));
    if (signers.isEmpty()) throw DbError(QStringLiteral("步骤“%1”没有签字人").arg(name));
    for (const QString& signer : signers)
        if (!Exists(c.db, QStringLiteral("SELECT 1 FROM TZY WHERE ZYName = :N"), {signer}))
            throw DbError(QStringLiteral("签字人“%1”不在职员档案中").arg(signer));
    const int number =
        ScalarValue(c.db,
                    QStringLiteral("SELECT coalesce(max(HJ), 0) + 1 FROM TLCXDQZ WHERE "
                                   "LCID = :F"),
                    {flow})
            .toInt();
    Execute(c.db,
            QStringLiteral("INSERT INTO TLCXDQZ (LCID, HJ, HJMC, HJLX, HJQZ) VALUES (:F, :H, "
                           ":N, :K, :Q)"),
            {flow, number, name, kind, signers.join(QLatin1Char(','))});
    return Done(1, flow);
}

// ---- requests (operation 62) ----

// prTCLSQ_Add :Op,:CCCode,:SQLCID,... — the request names a flow with steps; the one who
// entered it is the session's user. It may be changed before its first signature and
// after a return for changes (a new round from the first step), deleted unless approved.
// Each new round tells the first step's signers.
const RowSpec kRequest{
    .table = "TCLSQ",
    .key = "CCCode",
    .mode = "Op",
    .what = u"该申请单",
    .columns = "SQLCID, SQLCMC, SQBMMC, SQR, SQDT, SQBedt, SQEndt, SQWZ, SQXL, SQDD, SQLD, "
               "SQRS, SQDH, SQYY, SQRemark",
    .insertOnly = "SQZDR, SQZDID, ZT",
    .required = {{"SQLCID", u"请选择审批流程!"}, {"SQR", u"申请人不能为空!"}},
    .dependents = {{"TCLSPQZ", "CCCode = :C"},
                   {"TFlow", "CCCode = :C"},
                   {"TCLSQPCSC", "CCCode = :C"}},
    .prepare =
        [](RowWrite& row) {
            const QString user = row.c.userId;
            if (!user.isEmpty()) {
                row.values.insert(QStringLiteral("SQZDID"), user);
                row.values.insert(QStringLiteral("SQZDR"), StaffName(row.c.db, user));
            }
            row.values.insert(QStringLiteral("ZT"), kInApproval);
        },
    .validate = [](RowWrite& row) -> std::optional<ResultSet> {
        // The flow may arrive by its code or, from older callers, by its name.
        const QString flowText = row.values.value(QStringLiteral("SQLCID")).toString();
        const std::optional<QString> flow =
            Resolve(row.c.db, flowText, QStringLiteral("SELECT LCID FROM TLCXD WHERE LCMC = :N"),
                    QStringLiteral("SELECT LCID FROM TLCXD WHERE LCID = :N"));
        if (!flow) return row.refuse(QStringLiteral("对不起，审批流程“%1”不存在！").arg(flowText));
        if (!Exists(row.c.db, QStringLiteral("SELECT 1 FROM TLCXDQZ WHERE LCID = :F"), {*flow}))
            return row.refuse(QStringLiteral("该审批流程没有步骤，不能使用！"));
        row.values.insert(QStringLiteral("SQLCID"), *flow);
        row.values.insert(
            QStringLiteral("SQLCMC"),
            ScalarValue(row.c.db, QStringLiteral("SELECT LCMC FROM TLCXD WHERE LCID = :F"), {*flow})
                .toString());
        if (row.mode != 2) return std::nullopt;
        const int state = row.storedValue("ZT").toInt();
        if (state == kReturned || (state == kInApproval && !SigningStarted(row.c.db, row.code)))
            return std::nullopt;
        if (state == kInApproval)
            return row.refuse(QStringLiteral("该申请单已开始审批，不能修改！"));
        return row.refuse(QStringLiteral("该申请单%1，不能修改！")
                              .arg(QString::fromUtf8(CodeTextOf(kRequestStates, state))));
    },
    .afterWrite =
        [](RowWrite& row) {
            if (row.mode == 2) {
                if (row.storedValue("ZT").toInt() != kReturned &&
                    row.storedValue("SQLCID") == row.values.value(QStringLiteral("SQLCID")))
                    return;
                Execute(row.c.db,
                        QStringLiteral("UPDATE TCLSQ SET SPLC = SPLC + 1, ZT = 0 WHERE CCCode = "
                                       ":C"),
                        {row.code});
            }
            Advance(row.c.db, row.code);
        },
    .beforeDelete = [](RowWrite& row) -> std::optional<ResultSet> {
        const int state = row.storedValue("ZT").toInt();
        if (state == kApproved || state == kFinished)
            return row.refuse(QStringLiteral("该申请单%1，不能删除！")
                                  .arg(QString::fromUtf8(CodeTextOf(kRequestStates, state))));
        return std::nullopt;
    },
};

// ---- signatures (operations 61 and 63) ----

/// One signature of the session's user on the request's current step: `decision` agrees,
/// refuses (the request ends) or returns it for changes; `stepSeen` (0: any) must still be
/// the current step. Answers the status row with the request's code.
ResultSet Sign(ProcedureContext& c, const QString& code, int decision, const QString& comment,
               int stepSeen, bool logStep) {
    const std::optional<Request> request = LoadRequest(c.db, code);
    if (!request) return Refuse(code, MissingText(u"该申请单"));
    if (c.userId.isEmpty()) return Refuse(code, QStringLiteral("请先登录！"));
    if (!*CodeTextOf(kDecisions, decision))
        return Refuse(code, QStringLiteral("对不起，无效的签字状态！"));
    if (request->state != kInApproval)
        return Refuse(code,
                      QStringLiteral("该申请单%1，不能签字！")
                          .arg(QString::fromUtf8(CodeTextOf(kRequestStates, request->state))));
    if (stepSeen != 0 && stepSeen != request->step)
        return Refuse(code, QStringLiteral("该申请单的审批步骤已变化，请刷新后再审批！"));
    const QString me = StaffName(c.db, c.userId);
    Step current{};
    for (const Step& step : FlowSteps(c.db, request->flow))
        if (step.number == request->step) current = step;
    if (me.isEmpty() || !current.signers.contains(me))
        return Refuse(code,
                      QStringLiteral("对不起，您不是当前步骤“%1”的签字人！").arg(current.name));
    if (Exists(c.db,
               QStringLiteral("SELECT 1 FROM TCLSPQZ WHERE CCCode = :C AND SPLC = :R AND HJ = :H "
                              "AND QZR = :N"),
               {code, request->round, request->step, me}))
        return Refuse(code, QStringLiteral("您已在当前步骤签字，不能重复签字！"));
    const QString now = Now();
    Execute(c.db,
            QStringLiteral("INSERT INTO TCLSPQZ (QZID, CCCode, HJ, QZR, QZZT, QZDT, Remark, SPLC) "
                           "VALUES (:I, :C, :H, :N, :Z, :D, :R, :L)"),
            {NewCode(c.db, QStringLiteral("TCLSPQZ"), QStringLiteral("QZID")), code, request->step,
             me, decision, now, comment, request->round});
    if (logStep)
        Execute(c.db,
                QStringLiteral("INSERT INTO TFlow (FlowID, CCCode, HJ, isreplace, isType, "
                               "isRestore, UserID, UserName, CLDT) VALUES (:I, :C, :H, 0, :T, "
                               ":R, :U, :N, :D)"),
                {NewCode(c.db, QStringLiteral("TFlow"), QStringLiteral("FlowID")), code,
                 request->step, decision, comment, c.userId, me, now});
    Advance(c.db, code, me);
    return StatusAnswer(QStringLiteral("1"), code,
                        decision == kAgree    ? QStringLiteral("签字成功！")
                        : decision == kRefuse ? QStringLiteral("已拒绝该申请！")
                                              : QStringLiteral("已退回申请人修改！"));
}

// prTCLSPQZ_Add :CCCode,:QZR,:QZZT,:Remark — QZZT 1 agrees, 2 refuses, 3 returns for
// changes; Remark is the comment. QZR is not trusted: the signer is the session's user.
ResultSet PrTCLSPQZAdd(ProcedureContext& c) {
    return Sign(c, Arg(c, u"CCCode"), c.arg(u"QZZT").toInt(), Arg(c, u"Remark"), 0, false);
}

// prTFlow_CLAdd :CCCode,:isreplace,:HJ,:isType,:isRestore,:UserID,:UserName — the approval
// screen's step: isType the decision (as QZZT), HJ the step the signer saw (0: the current
// one), isRestore the comment; logged in TFlow. UserID and UserName are not trusted.
ResultSet PrTFlowCLAdd(ProcedureContext& c) {
    return Sign(c, Arg(c, u"CCCode"), c.arg(u"isType").toInt(), Arg(c, u"isRestore"),
                c.arg(u"HJ").toInt(), true);
}

// ---- returns against a request (operation 64) ----

// prTCLSQPCSC_ADD :CCCode,:SCBedt,:SCEndt,:SCLX,... — records (or corrects) the use of an
// approved request and finishes it; the one who records it is the session's user.
ResultSet PrTCLSQPCSCAdd(ProcedureContext& c) {
    const QString code = Arg(c, u"CCCode");
    const std::optional<Request> request = LoadRequest(c.db, code);
    if (!request) return Refuse(code, MissingText(u"该申请单"));
    if (request->state != kApproved && request->state != kFinished)
        return Refuse(code, QStringLiteral("该申请单尚未审批通过，不能收车！"));
    const QString user = c.userId.isEmpty() ? Arg(c, u"SCRID") : c.userId;
    Execute(c.db, QStringLiteral("DELETE FROM TCLSQPCSC WHERE CCCode = :C"), {code});
    Execute(c.db,
            QStringLiteral("INSERT INTO TCLSQPCSC (CCCode, SCBedt, SCEndt, SCLX, SCBeYL, SCEnYL, "
                           "SCLC, SCLCS, SCR, SCRID, SCDT, SCRemark) VALUES (:C, :B, :E, :X, :Y1, "
                           ":Y2, :L, :S, :R, :I, :D, :M)"),
            {code, DateTimeValue(Arg(c, u"SCBedt")), DateTimeValue(Arg(c, u"SCEndt")),
             Arg(c, u"SCLX"), NumberValue(Arg(c, u"SCBeYL")), NumberValue(Arg(c, u"SCEnYL")),
             NumberValue(Arg(c, u"SCLC")), NumberValue(Arg(c, u"SCLCS")), Arg(c, u"SCR"), user,
             DateTimeValue(Arg(c, u"SCDT")), Arg(c, u"SCRemark")});
    Execute(c.db, QStringLiteral("UPDATE TCLSQ SET ZT = :Z, DQHJ = NULL WHERE CCCode = :C"),
            {int(kFinished), code});
    return StatusAnswer(QStringLiteral("1"), code, QStringLiteral("保存成功！"));
}

// ---- the lists ----

const QString kRequestFrom =
    QStringLiteral(" FROM TCLSQ q LEFT JOIN TLCXDQZ s ON s.LCID = q.SQLCID AND s.HJ = q.DQHJ");

QString RequestColumns() {
    return QStringLiteral("q.CCCode AS 编号, ") +
           CodeTextSql(QStringLiteral("q.ZT"), kRequestStates) +
           QStringLiteral(" AS 状态, q.SQLCMC AS 流程名称, CASE WHEN q.ZT IN (1, 4) THEN '' "
                          "ELSE coalesce(s.HJMC, '') END AS 当前步骤, q.SQBMMC AS 申请单位, "
                          "q.SQR AS 申请人, q.SQDT AS 申请日期, q.SQBedt AS 预计用车开始时间, "
                          "q.SQEndt AS 预计用车结束时间");
}

// prTCLSQ_Sel 'keyword','from','to','user' -> the request list: requests of the units the
// user may see and the user's own, whose unit, applicant or reason holds the keyword,
// requested in the period.
ResultSet PrTCLSQSel(ProcedureContext& c) {
    const QVariant from = DateValue(Arg(c, 1));
    const QVariant to = DateValue(Arg(c, 2));
    return ListQuery(QStringLiteral("SELECT ") + RequestColumns() +
                     QStringLiteral(", q.SQWZ AS 接待位置, q.SQXL AS 路线, q.SQDD AS 送达目的地, "
                                    "q.SQLD AS 同行领导, q.SQRS AS 人数, q.SQDH AS 联系电话, "
                                    "q.SQYY AS 用车事由, q.SQRemark AS 备注") +
                     kRequestFrom +
                     QStringLiteral(" LEFT JOIN TCode u ON u.LB = 'DW' AND u.ZDMC = q.SQBMMC"))
        .rights(QStringLiteral("(") +
                    RightsCondition(QStringLiteral("u.ZDCode"), QString(), false) +
                    QStringLiteral(" OR q.SQZDID = :RightsUser)"),
                CallingUser(c, 3))
        .keyword(Arg(c, 0), {"q.SQBMMC", "q.SQR", "q.SQYY"})
        .period("q.SQDT", from.isNull() ? from : from.toString() + QStringLiteral(" 00:00:00"),
                to.isNull() ? to : to.toString() + QStringLiteral(" 23:59:59"))
        .open(c.db, QStringLiteral("q.SQDT DESC, q.CCCode DESC"));
}

// prTCLSQid_Sel 'code' -> one request's fields under the record's names, with its state
// (ZT, 状态), current step (DQHJ, 当前步骤) and round (SPLC).
ResultSet PrTCLSQidSel(ProcedureContext& c) {
    Statement st(c.db, QStringLiteral("SELECT q.CCCode, q.SQLCID, q.SQLCMC, q.SQBMMC, q.SQR, "
                                      "q.SQZDR, q.SQZDID, q.SQDT, q.SQBedt, q.SQEndt, q.SQWZ, "
                                      "q.SQXL, q.SQDD, q.SQLD, q.SQRS, q.SQDH, q.SQYY, "
                                      "q.SQRemark, q.ZT, q.DQHJ, q.SPLC, ") +
                           CodeTextSql(QStringLiteral("q.ZT"), kRequestStates) +
                           QStringLiteral(" AS 状态, coalesce(s.HJMC, '') AS 当前步骤") +
                           kRequestFrom + QStringLiteral(" WHERE q.CCCode = :C"));
    st.bind(QStringLiteral("C"), Arg(c, 0));
    return st.open();
}

// prTCLSQDB_Sel 'user' -> the requests waiting for the user's signature: in approval, the
// user a named signer of the current step who has not signed it in this round.
ResultSet PrTCLSQDBSel(ProcedureContext& c) {
    const QString me = StaffName(c.db, CallingUser(c, 0));
    ResultSet waiting =
        ListQuery(QStringLiteral("SELECT ") + RequestColumns() + QStringLiteral(", ") +
                  CodeTextSql(QStringLiteral("s.HJLX"), kStepKinds) +
                  QStringLiteral(" AS 签字类型, q.SQDD AS 送达目的地, "
                                 "q.SQYY AS 用车事由, q.DQHJ AS 步骤, "
                                 "s.HJQZ AS 签字人") +
                  kRequestFrom)
            .where(QStringLiteral("q.ZT = 0"))
            .open(c.db, QStringLiteral("q.SQDT, q.CCCode"));
    ResultSet mine(waiting.columnNames());
    for (int r = 0; r < waiting.rowCount(); ++r) {
        const QString code = waiting.value(r, 0).toString();
        if (!Signers(waiting.value(r, u"签字人").toString()).contains(me)) continue;
        if (Exists(c.db,
                   QStringLiteral("SELECT 1 FROM TCLSPQZ s JOIN TCLSQ q ON q.CCCode = s.CCCode "
                                  "AND q.SPLC = s.SPLC AND q.DQHJ = s.HJ WHERE s.CCCode = :C AND "
                                  "s.QZR = :N"),
                   {code, me}))
            continue;
        QVariantList row;
        for (int col = 0; col < waiting.columnCount(); ++col)
            row << waiting.value(r, col);
        mine.addRow(row);
    }
    return mine;
}

// prTCLSQLC_Sel 'code' -> the request's flow, one row per step: 步骤, 步骤名称, 签字类型,
// 签字人 (named), 已签字 (who agreed in this round), 步骤状态 (已完成, 当前步骤, 已拒绝,
// 已退回, 未开始).
ResultSet PrTCLSQLCSel(ProcedureContext& c) {
    ResultSet out(
        {U(u"步骤"), U(u"步骤名称"), U(u"签字类型"), U(u"签字人"), U(u"已签字"), U(u"步骤状态")});
    const std::optional<Request> request = LoadRequest(c.db, Arg(c, 0));
    if (!request) return out;
    for (const Step& step : FlowSteps(c.db, request->flow)) {
        Statement st(c.db, QStringLiteral("SELECT QZR FROM TCLSPQZ WHERE CCCode = :C AND SPLC = "
                                          ":R AND HJ = :H AND QZZT = 1 ORDER BY QZDT, QZID"));
        st.bind(QStringLiteral("C"), request->code);
        st.bind(QStringLiteral("R"), request->round);
        st.bind(QStringLiteral("H"), step.number);
        const ResultSet agreed = st.open();
        QStringList names;
        for (int r = 0; r < agreed.rowCount(); ++r)
            names << agreed.value(r, 0).toString();
        QString state;
        if (request->state == kApproved || request->state == kFinished ||
            step.number < request->step)
            state = U(u"已完成");
        else if (step.number > request->step)
            state = U(u"未开始");
        else
            state = request->state == kRefused    ? U(u"已拒绝")
                    : request->state == kReturned ? U(u"已退回")
                                                  : U(u"当前步骤");
        out.addRow({step.number, step.name, QString::fromUtf8(CodeTextOf(kStepKinds, step.kind)),
                    step.signers.join(QLatin1Char(',')), names.join(QLatin1Char(',')), state});
    }
    return out;
}

// prTCLSPQZ_Sel 'code' -> the request's signatures, every round, in order: 编号, 轮次, 步骤,
// 步骤名称, 签字人, 签字结果, 签字时间, 意见.
ResultSet PrTCLSPQZSel(ProcedureContext& c) {
    return ListQuery(QStringLiteral("SELECT z.QZID AS 编号, z.SPLC AS 轮次, z.HJ AS 步骤, "
                                    "coalesce(s.HJMC, '') AS 步骤名称, z.QZR AS 签字人, ") +
                     CodeTextSql(QStringLiteral("z.QZZT"), kDecisions) +
                     QStringLiteral(" AS 签字结果, z.QZDT AS 签字时间, z.Remark AS 意见 FROM "
                                    "TCLSPQZ z JOIN TCLSQ q ON q.CCCode = z.CCCode LEFT JOIN "
                                    "TLCXDQZ s ON s.LCID = q.SQLCID AND s.HJ = z.HJ"))
        .where(QStringLiteral("z.CCCode = :C"))
        .bind(QStringLiteral("C"), Arg(c, 0))
        .open(c.db, QStringLiteral("z.SPLC, z.QZDT, z.QZID"));
}

// prTLCXD_Sel 'keyword' -> the flow tree: flows (Prid -1) whose name holds the keyword and
// their steps (Prid the flow's 编号, 编号 "flow-step").
ResultSet PrTLCXDSel(ProcedureContext& c) {
    const QString keyword = Arg(c, 0);
    ListQuery flows(QStringLiteral("SELECT LCID, LCMC, Remark FROM TLCXD"));
    flows.keyword(keyword, {"LCMC"});
    const ResultSet heads = flows.open(c.db, QStringLiteral("LCMC, LCID"));
    ResultSet tree({U(u"编号"), QStringLiteral("Prid"), U(u"流程名称"), U(u"签字类型"),
                    U(u"签字人"), U(u"备注")});
    for (int r = 0; r < heads.rowCount(); ++r) {
        const QString flow = heads.value(r, 0).toString();
        tree.addRow({flow, QStringLiteral("-1"), heads.value(r, 1), QStringLiteral(""),
                     QStringLiteral(""), heads.value(r, 2)});
        for (const Step& step : FlowSteps(c.db, flow))
            tree.addRow({flow + QLatin1Char('-') + QString::number(step.number), flow, step.name,
                         QString::fromUtf8(CodeTextOf(kStepKinds, step.kind)),
                         step.signers.join(QLatin1Char(',')), QStringLiteral("")});
    }
    return tree;
}

// prTLCXDid_Sel 'code' -> one flow for the wizard, one row per step (none without steps):
// LCID, LCMC, Remark, HJ, HJMC, HJLX, HJQZ.
ResultSet PrTLCXDidSel(ProcedureContext& c) {
    Statement st(c.db, QStringLiteral("SELECT f.LCID, f.LCMC, f.Remark, s.HJ, s.HJMC, s.HJLX, "
                                      "s.HJQZ FROM TLCXD f LEFT JOIN TLCXDQZ s ON s.LCID = "
                                      "f.LCID WHERE f.LCID = :C ORDER BY s.HJ"));
    st.bind(QStringLiteral("C"), Arg(c, 0));
    return st.open();
}

} // namespace

void RegisterRequestProcedures() {
    const auto read = ProcedureAccess::ReadOnly;
    RegisterProcedure(QStringLiteral("prTLCXD_Add"), RowProcedure(kFlow));
    RegisterProcedure(QStringLiteral("prTLCXDQZ_Add"), PrTLCXDQZAdd);
    RegisterProcedure(QStringLiteral("prTCLSQ_Add"), RowProcedure(kRequest));
    RegisterProcedure(QStringLiteral("prTCLSPQZ_Add"), PrTCLSPQZAdd);
    RegisterProcedure(QStringLiteral("prTFlow_CLAdd"), PrTFlowCLAdd);
    RegisterProcedure(QStringLiteral("prTCLSQPCSC_ADD"), PrTCLSQPCSCAdd);
    RegisterProcedure(QStringLiteral("prTCLSQ_Sel"), PrTCLSQSel, read);
    RegisterProcedure(QStringLiteral("prTCLSQid_Sel"), PrTCLSQidSel, read);
    RegisterProcedure(QStringLiteral("prTCLSQDB_Sel"), PrTCLSQDBSel, read);
    RegisterProcedure(QStringLiteral("prTCLSQLC_Sel"), PrTCLSQLCSel, read);
    RegisterProcedure(QStringLiteral("prTCLSPQZ_Sel"), PrTCLSPQZSel, read);
    RegisterProcedure(QStringLiteral("prTLCXD_Sel"), PrTLCXDSel, read);
    RegisterProcedure(QStringLiteral("prTLCXDid_Sel"), PrTLCXDidSel, read);
}

} // namespace fleet::db
