/*
 * Row writers for the import. Each builds a procedure's arguments either from the stored rows of
 * an existing record (mode 2 with its code) or from defaults for a new one (mode 1 with an empty
 * code). It then lays the sheet's cells over them through addCells and calls the procedure,
 * answering "" or the refusal. RowWriter caches the codes prTCode_ID gives for names,
 * VehicleWriter also keeps a plate map, and MakeRowWriter picks the writer by import kind.
 */
#include "SheetWriters.h"

#include "Database.h"
#include "ProcedureKit.h"
#include "StatementRunner.h"

namespace fleet::import {

namespace {

// Turns the narrow SQL and argument names of the specs and columns into QString, by Latin-1.
QString L(const char* text) {
    return QString::fromLatin1(text);
}

/// The stored rows of a record: its main row, its detail row and its picture.
void AppendStored(db::Database& db, const QString& sql, const QString& code,
                  db::Arguments& arguments) {
    // The code is bound as :C; only the first row returned is appended, and no row leaves the
    // arguments as they were.
    db::Statement st(db, sql);
    st.bind(QStringLiteral("C"), code);
    const db::ResultSet rows = st.open();
    if (!rows.isEmpty()) db::AppendRowArguments(rows, 0, arguments);
}

// Empty when the procedure accepted the call, else the message of its answer.
QString Refusal(const db::ResultSet& answer) {
    return db::Accepted(answer) ? QString() : db::AnswerMessage(answer);
}

/// Vehicles by plate: the plates are read once, since every vehicle's plate is compared
/// in its folded form.
class VehicleWriter : public RowWriter {
public:
    // Stored plates are keyed by db::PlateKey, the same key the sheet's plates are looked up by.
    explicit VehicleWriter(db::Database& db) : RowWriter(db) {
        db::Statement st(db_, QStringLiteral("SELECT CLCode, CLPH FROM TCar"));
        const db::ResultSet rows = st.open();
        for (int r = 0; r < rows.rowCount(); ++r)
            plates_.insert(db::PlateKey(rows.value(r, 1).toString()), rows.value(r, 0).toString());
    }
    QString write(const PlannedRow& row, QStringList& notes, QString&) override {
        // Empty when the plate is not yet known, which makes this row a new vehicle.
        const QString existing = plates_.value(db::PlateKey(row.key));
        db::Arguments arguments;
        if (!existing.isEmpty()) {
            // The main row, its detail row and its picture in one statement (a missing one
            // reads as NULLs, as an absent argument does).
            AppendStored(db_,
                         QStringLiteral("SELECT a.*, b.*, c.CLImage AS CarImage FROM TCar a "
                                        "LEFT JOIN TCarZL b ON b.CLID = :C "
                                        "LEFT JOIN TCarImage c ON c.CLID = :C "
                                        "WHERE a.CLCode = :C"),
                         existing, arguments);
            // Set after the stored columns, so the mode and the code override what came from the
            // row.
            db::SetArgument(arguments, QStringLiteral("OPZT"), 2);
            db::SetArgument(arguments, QStringLiteral("CLCode"), existing);
        } else {
            arguments = {{QStringLiteral("OPZT"), 1},
                         {QStringLiteral("CLCode"), QStringLiteral("")},
                         {QStringLiteral("ZT"), 1}};
        }
        // Cells go in after the stored or default values, so the sheet's values override them.
        addCells(row, arguments, notes);
        const db::ResultSet answer =
            db::CallProcedure(db_, QStringLiteral("prTCar_Add"), arguments);
        if (const QString refused = Refusal(answer); !refused.isEmpty()) return refused;
        // Column 1 of the answer is taken as the vehicle's code. It is recorded so that a later
        // row with the same plate updates this vehicle rather than adding another.
        const QString code = answer.value(0, 1).toString();
        plates_.insert(db::PlateKey(row.key), code);
        const QString expiry = row.value(kLicenceExpiry);
        // The licence expiry goes through its own procedure, only when it is given and is not
        // kNoDate. A refusal there fails the row even though the vehicle was written, and the
        // caller then rolls back the row.
        if (!expiry.isEmpty() && expiry != QStringView(kNoDate)) {
            const db::ResultSet licence =
                db::CallProcedure(db_, QStringLiteral("prTIndataCar"),
                                  {{QStringLiteral("Kind"), 1},
                                   {QStringLiteral("CLCode"), code},
                                   {QStringLiteral("Empty"), QStringLiteral("")},
                                   {QStringLiteral("Dt"), expiry}});
            if (const QString refused = Refusal(licence); !refused.isEmpty())
                return QStringLiteral("行驶证到期日期: ") + refused;
        }
        return QString();
    }
    // The base clears the code cache; the plates are then read again from TCar.
    void forget() override {
        RowWriter::forget();
        // Plates added by rolled-back rows no longer exist.
        db::Statement st(db_, QStringLiteral("SELECT CLCode, CLPH FROM TCar"));
        const db::ResultSet rows = st.open();
        plates_.clear();
        for (int r = 0; r < rows.rowCount(); ++r)
            plates_.insert(db::PlateKey(rows.value(r, 1).toString()), rows.value(r, 0).toString());
    }

private:
    // Plate key to the vehicle's CLCode.
    QHash<QString, QString> plates_;
};

/// Drivers and staff: matched by name, the mnemonic of a new one from its name.
struct PersonSpec {
    // The procedure that adds or updates a person.
    const char* procedure;
    // The name of the mode argument, 1 for add and 2 for update, which differs per procedure.
    const char* modeArgument;
    const char* keyArgument;
    // The argument set to the name's initials for a new person.
    const char* mnemonic;
    // Finds the person by name; the first code in order wins when names repeat.
    const char* findSql;
    const char* mainSql;
    const char* detailSql;
    const char* pictureSql; // nullptr: no picture
};

// Drivers, with a picture query.
constexpr PersonSpec kDriverSpec{
    "prTSJ_Add",
    "OP",
    "JSCode",
    "ZJM",
    "SELECT JSCode FROM TJSY WHERE JSMC = :C ORDER BY JSCode",
    "SELECT * FROM TJSY WHERE JSCode = :C",
    "SELECT * FROM TJSYZL WHERE JSID = :C",
    "SELECT JSYImage AS SJImage FROM TJSYImage WHERE JSYID = :C",
};
// Staff, without a picture.
constexpr PersonSpec kStaffSpec{
    "prTZY_Add",
    "OPZT",
    "ZYCode",
    "PYJM",
    "SELECT ZYCode FROM TZY WHERE ZYName = :C ORDER BY ZYCode",
    "SELECT * FROM TZY WHERE ZYCode = :C",
    "SELECT * FROM TZYZL WHERE ZYID = :C",
    nullptr,
};

class PersonWriter : public RowWriter {
public:
    // spec_ refers to one of the constant specs above, which outlive the writer.
    PersonWriter(db::Database& db, const PersonSpec& spec) : RowWriter(db), spec_(spec) {}
    QString write(const PlannedRow& row, QStringList& notes, QString&) override {
        // Searched afresh for each row, so a person added by an earlier row of the same sheet is
        // found and updated.
        db::Statement find(db_, L(spec_.findSql));
        find.bind(QStringLiteral("C"), row.key);
        const db::ResultSet found = find.open();
        db::Arguments arguments;
        if (!found.isEmpty()) {
            const QString code = found.value(0, 0).toString().trimmed();
            AppendStored(db_, L(spec_.mainSql), code, arguments);
            AppendStored(db_, L(spec_.detailSql), code, arguments);
            // Stored columns are appended in order: main row, detail row, then picture.
            if (spec_.pictureSql) AppendStored(db_, L(spec_.pictureSql), code, arguments);
            db::SetArgument(arguments, L(spec_.modeArgument), 2);
            db::SetArgument(arguments, L(spec_.keyArgument), code);
        } else {
            // A new person defaults to state 1, Sex 1 and a mnemonic from the name's initials.
            arguments = {{L(spec_.modeArgument), 1},
                         {L(spec_.keyArgument), QStringLiteral("")},
                         {QStringLiteral("ZT"), 1},
                         {QStringLiteral("Sex"), 1},
                         {L(spec_.mnemonic), Initials(row.key)}};
        }
        addCells(row, arguments, notes);
        return Refusal(db::CallProcedure(db_, L(spec_.procedure), arguments));
    }

private:
    const PersonSpec& spec_;
};

/// Insurance policies through prTInBXData_Add; its answer is the row's memo line.
class PolicyWriter : public RowWriter {
public:
    using RowWriter::RowWriter;
    // Every cell is passed trimmed under its column's argument, with no name-to-code conversion
    // and no stored values, as addCells is not used here.
    QString write(const PlannedRow& row, QStringList&, QString& done) override {
        db::Arguments arguments;
        for (const PlannedCell& cell : row.cells)
            arguments.append({L(cell.column->argument), cell.value.trimmed()});
        const db::ResultSet answer =
            db::CallProcedure(db_, QStringLiteral("prTInBXData_Add"), arguments);
        if (const QString refused = Refusal(answer); !refused.isEmpty()) return refused;
        // The answer's message follows the row number in the log, after a space.
        done = QLatin1Char(' ') + db::AnswerMessage(answer);
        return QString();
    }
};

} // namespace

// The key joins code type, category and name with the unit separator 0x1F, so "A" + "BC" and "AB"
// + "C" stay apart.
QString RowWriter::code(const ImportColumn& column, const QString& name) {
    const QString key =
        L(column.codeType) + QLatin1Char('\x1f') + L(column.category) + QLatin1Char('\x1f') + name;
    const auto cached = codes_.constFind(key);
    if (cached != codes_.constEnd()) return *cached;
    const db::ResultSet answer = db::CallProcedure(db_, QStringLiteral("prTCode_ID"),
                                                   {{QStringLiteral("Type"), L(column.codeType)},
                                                    {QStringLiteral("LB"), L(column.category)},
                                                    {QStringLiteral("Name"), name},
                                                    {QStringLiteral("ZJM"), Initials(name)}});
    // An empty answer is cached as "", so a name that is not found is not asked about again until
    // forget.
    const QString value = answer.isEmpty() ? QStringLiteral("") : answer.value(0, 0).toString();
    codes_.insert(key, value);
    return value;
}

void RowWriter::addCells(const PlannedRow& row, db::Arguments& arguments, QStringList& notes) {
    for (const PlannedCell& cell : row.cells) {
        const ImportColumn& column = *cell.column;
        // The licence expiry is left to VehicleWriter's separate call.
        if (qstrcmp(column.argument, kLicenceExpiry) == 0) continue;
        QString value = cell.value;
        if (column.conversion == Conversion::Code ||
            column.conversion == Conversion::DictionaryName) {
            // Both conversions look the name up. Code sends the code found; DictionaryName keeps
            // the name but only when it exists.
            const QString found = code(column, cell.value);
            // An unknown, non-empty name leaves the argument untouched, so an existing record
            // keeps its stored value. An empty cell still sends "".
            if (found.isEmpty() && !cell.value.isEmpty()) {
                // A driver that does not exist: the field keeps what it holds.
                notes << QStringLiteral("第: %1行%2“%3”不存在,未导入该项")
                             .arg(row.number)
                             .arg(QString::fromUtf16(column.header), cell.value);
                continue;
            }
            if (column.conversion == Conversion::Code) value = found;
        }
        db::SetArgument(arguments, L(column.argument), value);
    }
}

// Insurance, and any kind not listed, gets the PolicyWriter.
std::unique_ptr<RowWriter> MakeRowWriter(db::Database& db, ImportKind kind) {
    switch (kind) {
    case ImportKind::Vehicles:
        return std::make_unique<VehicleWriter>(db);
    case ImportKind::Drivers:
        return std::make_unique<PersonWriter>(db, kDriverSpec);
    case ImportKind::Staff:
        return std::make_unique<PersonWriter>(db, kStaffSpec);
    case ImportKind::Insurance:
        break;
    }
    return std::make_unique<PolicyWriter>(db);
}

} // namespace fleet::import
