// The procedures the workbook import relies on: a dictionary entry or driver by name
// (prTCode_ID), a vehicle's driving-licence expiry (prTIndataCar) and one insurance policy
// (prTInBXData_Add). They write through the screens' own procedures.

#include "BusinessProcedures.h"

#include "HzSpell.h"
#include "ProcedureCalls.h"
#include "ProcedureKit.h"

#include <QDate>

namespace fleet::db {

namespace {

using namespace proc;

/// The licence kind that holds the driving-licence expiry.
const QString kDrivingLicence = QStringLiteral("行驶证");

ResultSet CodeAnswer(const QString& code) {
    ResultSet answer({QStringLiteral("ZDCode")});
    answer.addRow({code});
    return answer;
}

QString DictionaryEntry(Database& db, const QString& category, const QString& name,
                        QString initials) {
    if (auto code = DictionaryCode(db, category, name)) return *code;
    if (initials.isEmpty())
        initials = QString::fromStdString(THzSpell::InitialsOf(name.toStdString())).toUpper();
    const ResultSet added = CallProcedure(db, QStringLiteral("prTCodeAdd"),
                                          {{QStringLiteral("OPZT"), 1},
                                           {QStringLiteral("ZDCode"), QStringLiteral("")},
                                           {QStringLiteral("LB"), category},
                                           {QStringLiteral("ZDMC"), name},
                                           {QStringLiteral("ZJM"), initials}});
    if (!Accepted(added)) throw DbError(AnswerMessage(added));
    return added.value(0, 1).toString();
}

// prTCode_ID :Type,:LB,:Name,:ZJM -> one row: type 1 the code of the dictionary entry of
// category LB named Name, added (with the mnemonic ZJM) when missing; type 2 the code of
// the driver named Name, no row when there is none. An empty name answers "". The fuel
// types' category is RLLX, also when asked as RYLX.
ResultSet PrTCodeID(ProcedureContext& c) {
    const QString type = Arg(c, 0);
    QString category = Arg(c, 1);
    const QString name = Arg(c, 2);
    if (category.compare(QLatin1String("RYLX"), Qt::CaseInsensitive) == 0)
        category = QStringLiteral("RLLX");
    if (name.isEmpty()) return CodeAnswer(QStringLiteral(""));
    if (type == QLatin1String("2")) {
        const QVariant code = ScalarValue(
            c.db, QStringLiteral("SELECT JSCode FROM TJSY WHERE JSMC = :N ORDER BY JSCode"),
            {name});
        if (code.isNull()) return ResultSet({QStringLiteral("ZDCode")});
        return CodeAnswer(code.toString());
    }
    if (type != QLatin1String("1") || category.isEmpty())
        throw DbError(QStringLiteral("prTCode_ID: unknown type %1 or empty category").arg(type));
    return CodeAnswer(DictionaryEntry(c.db, category, name, Arg(c, 3)));
}

// prTIndataCar 1,'vehicle','','YYYY-MM-DD' -> stores the vehicle's driving-licence expiry:
// its latest 行驶证 licence gets the date as its next inspection day, or a new one is
// recorded (in force from today, or from the expiry when that has passed).
ResultSet PrTIndataCar(ProcedureContext& c) {
    const QString vehicle = Arg(c, 1);
    const QVariant expiry = DateValue(Arg(c, 3));
    if (!Exists(c.db, QStringLiteral("SELECT 1 FROM TCar WHERE CLCode = :C"), {vehicle}))
        return Refuse(vehicle, QStringLiteral("对不起，该车辆不存在！"));
    if (expiry.isNull()) return Refuse(vehicle, QStringLiteral("行驶证到期日期无效!"));
    const QString kind = DictionaryEntry(c.db, QStringLiteral("CLZZ"), kDrivingLicence, {});
    Statement stored(c.db, QStringLiteral("SELECT * FROM TCLZZ WHERE CLID = :C AND ZZLB = :L "
                                          "ORDER BY XCDT DESC, ZZCode DESC"));
    stored.bind(QStringLiteral("C"), vehicle);
    stored.bind(QStringLiteral("L"), kind);
    const ResultSet licences = stored.open();
    Arguments arguments;
    if (!licences.isEmpty()) {
        AppendRowArguments(licences, 0, arguments);
        SetArgument(arguments, QStringLiteral("Op"), 2);
    } else {
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        arguments = {{QStringLiteral("Op"), 1},
                     {QStringLiteral("ZZCode"), QStringLiteral("")},
                     {QStringLiteral("CLID"), vehicle},
                     {QStringLiteral("ZZLB"), kind},
                     {QStringLiteral("JYDT"), qMin(today, expiry.toString())},
                     {QStringLiteral("JBDT"), today}};
    }
    SetArgument(arguments, QStringLiteral("XCDT"), expiry);
    SetArgument(arguments, QStringLiteral("JFFS"), 1);
    return CallProcedure(c.db, QStringLiteral("prTCLZZ_Add"), arguments);
}

// prTInBXData_Add :CLPH,:BXType,:BDBH,:DWID,:Bedt,:Endt,:BXR,:JQX,:SYX,:BXCCS,:JBR,:JBDT,
// :BXLXR,:BXLXDH,:Remark -> adds one policy without items through prTBX_ADD: the vehicle by
// its plate, the insurer by its name; answers prTBX_ADD's status row.
ResultSet PrTInBXDataAdd(ProcedureContext& c) {
    static const char* const kNames[] = {"CLPH", "BXType", "BDBH",  "DWID",   "Bedt",
                                         "Endt", "BXR",    "JQX",   "SYX",    "BXCCS",
                                         "JBR",  "JBDT",   "BXLXR", "BXLXDH", "Remark"};
    Arguments arguments = {{QStringLiteral("OPZT"), 1},
                           {QStringLiteral("BXCode"), QStringLiteral("")}};
    for (int i = 0; i < 15; ++i) {
        const QString name = QString::fromLatin1(kNames[i]);
        // Positional through operation 200, named otherwise.
        const QString value = c.hasArg(name) ? Arg(c, name) : Arg(c, i);
        arguments.append({i == 0 ? QStringLiteral("CLID") : name, value});
    }
    const QString plate = arguments[2].second.toString();
    if (const auto vehicle = VehicleByPlate(c.db, plate)) arguments[2].second = *vehicle;
    return CallProcedure(c.db, QStringLiteral("prTBX_ADD"), arguments);
}

} // namespace

void RegisterImportProcedures() {
    RegisterProcedure(QStringLiteral("prTCode_ID"), PrTCodeID, ProcedureAccess::Write);
    RegisterProcedure(QStringLiteral("prTIndataCar"), PrTIndataCar, ProcedureAccess::Write);
    RegisterProcedure(QStringLiteral("prTInBXData_Add"), PrTInBXDataAdd, ProcedureAccess::Write);
}

} // namespace fleet::db
