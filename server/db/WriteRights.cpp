// The codes of a row are the write actions of the screens that send it (新增, 修改, 删除 and
// the screen's own write actions such as 取车 or 充值), never 查看 or 打印. Operations no
// screen sends get the codes of the screen whose records they write.

#include "WriteRights.h"

#include "OperationCatalogue.h"
#include "ProcAuthority.h"
#include "SeedData.h"
#include "StatementRunner.h"

namespace fleet::db {

namespace {

// clang-format off
constexpr WriteRight kRights[] = {
    // 基础资料 and 档案管理; dictionary entries, units, staff, drivers and vehicles are also
    // added from the pickers' add buttons under the same 新增 codes.
    {op::Dictionary, "prTCodeAdd", 0, "020201 020202 020203"},
    {op::RepairItem, "prTWXXM_Add", 0, "020301 020302 020303"},
    {op::Brand, "prTPPXH_Add", 0, "0201"},
    {op::Vehicle, "prTCar_Add", 0, "030101 030102 030103"},
    {op::Driver, "prTSJ_Add", 0, "030201 030202 030203"},
    {op::Staff, "prTZY_Add", 0, "030301 030302 030303"},
    {op::BusinessUnit, "prTDW_Add", 0, "030401 030402 030403"},
    {op::LicenceInspection, "prTJZNJ_Add", 0, "030501 030502 030503"},
    {op::Attachment, "prTFile_Add", 0, "100201 100202"},
    {op::Note, "prTNote_Add", 0, "1202"},
    {op::TypeIcon, "prTDHImage", 0, "040201"},

    // 调度中心: requests, approval flows and signatures, dispatch orders (车辆派车 also from
    // the approval screen and the status board), returns (also 出车记录's add and edit).
    {op::VehicleRequest, "prTCLSQ_Add", 0, "050101 050102 050103"},
    {op::ApprovalFlow, "prTLCXD_Add", 0, "050301 050302 050303"},
    {0, "prTLCXDQZ_Add", 0, "050301 050302"},
    {op::ApprovalSignature, "prTCLSPQZ_Add", 0, "050201"},
    {op::FlowStep, "prTFlow_CLAdd", 0, "050201"},
    {op::DispatchDeparture, "prTCLPCCC_ADD", 0, "0504101"},
    {op::DispatchReturn, "prTCLPCSC_ADD", 0, "0504102 050601 050602"},
    {op::RequestReturn, "prTCLSQPCSC_ADD", 0, "0504102"},
    {op::Trip, "prTCC_ADD", 0, "0504101"},
    {op::VehiclePlan, "prTCLJH_ADD", 0, "0504101"},
    {op::TripReturn, "prTSC_Add", 0, "0504102 050602"},
    {0, nullptr, 45, "0504104"},
    {0, nullptr, 46, "050603"},

    // 车务管理
    {op::VehicleLicence, "prTCLZZ_Add", 0, "060001 060002 060003"},
    {op::Refuelling, "prTJY_Add", 0, "060101 060102 060103"},
    {op::VehicleFee, "prTGF_Add", 0, "060201 060202 060203"},
    {op::Insurance, "prTBX_ADD", 0, "060301 060302 060303"},
    {0, "prTBXMX_Add", 0, "060301 060302"},
    {op::Maintenance, "prTBY_Add", 0, "060401 060402 060403"},
    {op::Repair, "prTWX_Add", 0, "060501 060502 060503 060504"},
    {0, "prTWXMX_Add", 0, "060501 060502 060504"},
    {op::SecondLevelMaintenance, "prTWF_Add", 0, "060601 060602 060603"},
    {op::Supply, "prTZC_Add", 0, "060701 060702 060703"},
    {op::Accident, "prTSG_Add", 0, "060801 060802 060803"},
    {op::Violation, "prTWZ_Add", 0, "060901 060902 060903"},
    {op::DriverFee, "prTGFRL_Add", 0, "061001 061002 061003"},
    {0, nullptr, 20, "060003"},
    {0, nullptr, 21, "060103"},
    {0, nullptr, 22, "060203"},
    {0, nullptr, 24, "060303"},
    {0, nullptr, 25, "060403"},
    {0, nullptr, 26, "060503"},
    {0, nullptr, 27, "060603"},
    {0, nullptr, 28, "060703"},
    {0, nullptr, 29, "060803"},
    {0, nullptr, 30, "060903"},
    {0, nullptr, 23, "061003"},

    // 油卡管理: a recharge from the card list (充值) or the recharge list.
    {op::FuelCard, "prTYKZL_Add", 0, "070101 070102 070103"},
    {op::FuelCardRecharge, "prTYKCZ_Add", 0, "070104 070201 070202"},
    {0, nullptr, 10, "070203"},

    // 数据导入: what the workbook import writes through besides the screens' procedures.
    {0, "prTCode_ID", 0, "0905"},
    {0, "prTIndataCar", 0, "0905"},
    {0, "prTInBXData_Add", 0, "0905"},
};

// An entry is keyed either by operation (procedure null) or by procedure name (operation 0).
// RunsWithoutRight reads only the operation entries, RefuseWriteWithoutRight only the named ones,
// and neither reads the third field.
constexpr WithoutRight kWithoutRights[] = {
    {op::Login, nullptr, "signs in; before it the session has no user"},
    {op::CountRows, nullptr, "reads, read-only"},
    {op::PasswordChange, nullptr, "the user's own password (prTPWD)"},
    {op::BusinessDate, nullptr, "reads the server's date"},
    {op::NoEffect, nullptr, "does nothing"},
    {op::AuthorityCheck, nullptr, "answers for the session's own user"},
    {op::CountTable, nullptr, "reads, read-only"},
    {op::SelectFirstRow, nullptr, "reads read-only; each procedure it calls is checked"},
    {op::UpdateVersion, nullptr, "the client update, read before sign-in"},
    {op::UpdateFileList, nullptr, "the client update, read before sign-in"},
    {op::UpdateFile, nullptr, "the client update, read before sign-in"},
    {0, "prTPWD", "changes only the session's own password"},
    {0, "PrTableID_Sel", "hands out identifiers for new rows; writes only the counters"},
    {0, "prTDeleteID", "checked by its table number against the delete rows above"},
};
// clang-format on

bool Named(const char* listed, const QString& procedure) {
    // A null name never matches, so rows keyed by operation or delete table are skipped by name
    // lookups. Case is ignored, so "PRTCAR_ADD" matches "prTCar_Add".
    return listed && procedure.compare(QLatin1String(listed), Qt::CaseInsensitive) == 0;
}

// Status "-1" with the no-authority message, wrapped so callers can return it directly.
std::optional<ResultSet> Refusal() {
    return StatusAnswer(QStringLiteral("-1"), QString(), NoAuthorityMessage());
}

/// What no table names: no code admits it, so only the administrator, who holds every right,
/// runs it.
bool Unlisted(const QString& userId) {
    // The id is trimmed first, so "1000 " matches if AdministratorId() returns "1000".
    return userId.trimmed() == AdministratorId();
}

/// Whether the session's user holds one of `codes`; nothing to check without a user.
std::optional<ResultSet> RefuseUnlessHeld(const ProcedureContext& context,
                                          const QStringList& codes) {
    // nullopt means "go ahead": a session with no user, or an empty code list, passes without a
    // query.
    if (context.userId.isEmpty() || codes.isEmpty()) return std::nullopt;
    if (HoldsAnyAuthority(context.db, context.userId, codes)) return std::nullopt;
    return Refusal();
}

} // namespace

// Both spans view static arrays and stay valid for the whole run.
std::span<const WriteRight> WriteRights() {
    return kRights;
}

std::span<const WithoutRight> WithoutRights() {
    return kWithoutRights;
}

// Entries keyed by name carry operation 0, so the zero check keeps them out of this lookup.
bool RunsWithoutRight(int operation) {
    for (const WithoutRight& free : kWithoutRights)
        if (free.operation != 0 && free.operation == operation) return true;
    return false;
}

// An administration right decides on its own: the first entry with this operation settles the
// answer through HoldsRight, and kRights is not consulted.
bool MayRunOperation(Database& db, const QString& userId, int operation) {
    for (const AdministrationRight& right : AdministrationRights())
        if (right.operation != 0 && right.operation == operation)
            return HoldsRight(db, userId, right);
    const QStringList codes = OperationWriteCodes(operation);
    // One held code out of the list is enough: op::Repair passes with any of 060501, 060502,
    // 060503 or 060504. An operation with no codes is open only to the administrator.
    return codes.isEmpty() ? Unlisted(userId) : HoldsAnyAuthority(db, userId, codes);
}

QStringList WriteRightCodes(const WriteRight& right) {
    // "050301 050302" gives two codes; repeated spaces produce no empty entries.
    return QString::fromLatin1(right.authorities).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool HoldsAnyAuthority(Database& db, const QString& userId, const QStringList& codes) {
    // The administrator passes before any query, even one with no codes.
    if (userId.trimmed() == AdministratorId()) return true;
    if (userId.trimmed().isEmpty() || codes.isEmpty()) return false;
    QStringList names;
    // The codes are bound as :C0 to :Cn-1 rather than pasted into the SQL, and the same list fills
    // both %1 markers.
    for (int i = 0; i < codes.size(); ++i)
        names << QStringLiteral(":C%1").arg(i);
    const QString in = names.join(QLatin1Char(','));
    try {
        // The login must have ZT 1. A grant counts either directly on the user (TURQX.ZT 1) or
        // through one of the user's roles in TUR (TURQX.ZT 2), and in both cases TreeState must be
        // 2 or 3.
        Statement st(
            db, QStringLiteral(
                    "SELECT 1 FROM TLogin l WHERE l.ZYID = :U AND l.ZT = 1 AND ("
                    "EXISTS (SELECT 1 FROM TURQX q WHERE q.ZT = 1 AND q.URCode = l.ZYID "
                    "AND q.QXID IN (%1) AND q.TreeState IN (2, 3)) OR "
                    "EXISTS (SELECT 1 FROM TUR r JOIN TURQX q ON q.ZT = 2 AND q.URCode = r.RoID "
                    "WHERE r.ZYID = l.ZYID AND q.QXID IN (%1) AND q.TreeState IN (2, 3)))")
                    .arg(in));
        st.bind(QStringLiteral("U"), userId.trimmed());
        for (int i = 0; i < codes.size(); ++i)
            st.bind(QStringLiteral("C%1").arg(i), codes[i]);
        return !st.open().isEmpty();
    } catch (const std::exception&) {
        // Any failure of the query counts as not held, so the caller refuses.
        return false;
    }
}

QStringList OperationWriteCodes(int operation) {
    QStringList codes;
    for (const WriteRight& right : kRights)
        if (operation != 0 && right.operation == operation) codes << WriteRightCodes(right);
    return codes;
}

// The checks run in this order: no user passes; rows of kRights with this name, all merged
// (prTLCXDQZ_Add needs 050301 or 050302); administration procedures, which check for themselves;
// named free procedures; and otherwise only the administrator.
std::optional<ResultSet> RefuseWriteWithoutRight(const ProcedureContext& context,
                                                 const QString& procedure) {
    if (context.userId.isEmpty()) return std::nullopt;
    QStringList codes;
    for (const WriteRight& right : kRights)
        if (Named(right.procedure, procedure)) codes << WriteRightCodes(right);
    if (!codes.isEmpty()) return RefuseUnlessHeld(context, codes);
    for (const AdministrationRight& right : AdministrationRights())
        if (Named(right.procedure, procedure)) return std::nullopt; // checks its own
    for (const WithoutRight& free : kWithoutRights)
        if (Named(free.procedure, procedure)) return std::nullopt;
    return Unlisted(context.userId) ? std::nullopt : Refusal();
}

std::optional<ResultSet> RefuseDeleteWithoutRight(const ProcedureContext& context, int table) {
    if (context.userId.isEmpty()) return std::nullopt;
    QStringList codes;
    for (const WriteRight& right : kRights)
        if (right.deleteTable != 0 && right.deleteTable == table) codes << WriteRightCodes(right);
    // A table that no row names can be deleted from only by the administrator.
    if (codes.isEmpty()) return Unlisted(context.userId) ? std::nullopt : Refusal();
    return RefuseUnlessHeld(context, codes);
}

} // namespace fleet::db
