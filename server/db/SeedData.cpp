/*
 * Writes the rows a database needs before anyone signs in, with each step in its own Transaction
 * that commits only at its end. The catalogue step first reads every stored tAuth row into a hash.
 * For each catalogue item it then chooses insert, update or nothing by comparing the caption and
 * parent. The administrator and parameter steps use ON CONFLICT DO NOTHING, so running them again
 * leaves existing rows as they were.
 */
#include "SeedData.h"

#include "AuthorityCatalogue.h"
#include "HzSpell.h"
#include "ProcTableId.h"
#include "StatementRunner.h"
#include "Transaction.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace fleet::db {

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// True when the query, with its one parameter bound, returns at least one row; only whether a row
// exists matters, not its values.
bool Exists(Database& db, const QString& sql, const QString& name, const QVariant& value) {
    Statement st(db, sql);
    st.bind(name, value);
    return !st.open().isEmpty();
}

} // namespace

int SeedAuthorityCatalogue(Database& db) {
    Transaction tx(db);
    QHash<QString, std::pair<QString, QString>> stored; // code -> caption, parent
    const ResultSet rows =
        Statement(db, QStringLiteral("SELECT QXCode, QXName, Prid FROM tAuth")).open();
    for (int r = 0; r < rows.rowCount(); ++r)
        stored.insert(rows.value(r, 0).toString(),
                      {rows.value(r, 1).toString(), rows.value(r, 2).toString()});

    // Another server starting on the same database may insert the same rows meanwhile:
    // the insert yields to it instead of failing.
    Statement insert(db, QStringLiteral("INSERT INTO tAuth (QXCode, QXName, Prid) "
                                        "VALUES (:Code, :Name, :Prid) "
                                        "ON CONFLICT (QXCode) DO NOTHING"));
    Statement update(
        db, QStringLiteral("UPDATE tAuth SET QXName = :Name, Prid = :Prid WHERE QXCode = :Code"));
    int changed = 0;
    for (const AuthorityItem& item : AuthorityCatalogue()) {
        const QString code = Utf8(item.code);
        const QString caption = Utf8(item.caption);
        const QString parent = Utf8(item.parent);
        const auto found = stored.constFind(code);
        // A code missing from the snapshot is inserted, and a stored row whose caption or parent
        // differs is updated. An identical row is skipped and adds nothing to the count.
        Statement* st = nullptr;
        if (found == stored.cend())
            st = &insert;
        else if (found->first != caption || found->second != parent)
            st = &update;
        else
            continue;
        // Both statements use the same three parameter names, so one binding sequence serves
        // either, overwriting the previous item's values.
        st->bind(QStringLiteral("Code"), code);
        st->bind(QStringLiteral("Name"), caption);
        st->bind(QStringLiteral("Prid"), parent);
        // A negative answer from exec adds nothing, so the total only ever grows by real row
        // counts.
        changed += std::max(st->exec(), 0);
    }
    tx.commit();
    return changed;
}

bool SeedAdministrator(Database& db, const QString& loginName, const QString& passwordDigest) {
    const QString id = AdministratorId();
    const QString idName = QStringLiteral("Id");
    Transaction tx(db);

    // The staff row is created only when code 1000 is absent; an existing one, whatever its name,
    // is kept and the name check is skipped.
    if (!Exists(db, QStringLiteral("SELECT ZYCode FROM TZY WHERE ZYCode = :Id"), idName, id)) {
        // Staff names are unique and are what users sign in with.
        Statement owner(db, QStringLiteral("SELECT ZYCode FROM TZY WHERE ZYName = :Name"));
        owner.bind(QStringLiteral("Name"), loginName);
        const ResultSet taken = owner.open();
        // Another staff member already holding the login name stops the seed with an error,
        // leaving the transaction uncommitted.
        if (!taken.isEmpty())
            throw DbError(QStringLiteral("cannot create the administrator %1: the staff member %2 "
                                         "is already named \"%3\"")
                              .arg(id, taken.value(0, 0).toString(), loginName));
        Statement staff(db,
                        QStringLiteral("INSERT INTO TZY (ZYCode, ZYBH, ZYName, PYJM, ZT, OPUser) "
                                       "VALUES (:Id, :Id, :Name, :PYJM, 1, :OPUser) "
                                       "ON CONFLICT (ZYCode) DO NOTHING"));
        // One binding fills both ZYCode and ZYBH, since the statement text names :Id twice.
        staff.bind(idName, id);
        staff.bind(QStringLiteral("Name"), loginName);
        // PYJM is computed by MnemonicCode from the login name, passed as UTF-8 bytes.
        staff.bind(QStringLiteral("PYJM"),
                   QString::fromStdString(MnemonicCode(loginName.toUtf8().toStdString())));
        staff.bind(QStringLiteral("OPUser"), true);
        staff.exec();
    }

    // The details row is inserted even when the staff row already existed, so a database lacking
    // only the TZYZL row still gets it.
    Statement details(db, QStringLiteral("INSERT INTO TZYZL (ZYID) VALUES (:Id) "
                                         "ON CONFLICT (ZYID) DO NOTHING"));
    details.bind(idName, id);
    details.exec();

    // A plain digest; Salt and HashKind stay empty until the first sign-in hashes it.
    Statement login(db, QStringLiteral("INSERT INTO TLogin (ZYID, Pass, BZ, ZT) "
                                       "VALUES (:Id, :Pass, '1', 1) "
                                       "ON CONFLICT (ZYID) DO NOTHING"));
    login.bind(idName, id);
    login.bind(QStringLiteral("Pass"), passwordDigest);
    // True only when the insert added a row; an existing login keeps its password, and the answer
    // is false.
    const bool created = login.exec() > 0;

    // Staff added later must not be handed the administrator's code.
    EnsureTableIdAtLeast(db, QStringLiteral("TZY"), id.toLongLong());
    tx.commit();
    return created;
}

bool SeedSystemParameters(Database& db) {
    using D = SystemParameterDefaults;
    Transaction tx(db);
    // ID 1 is the single parameter row; when it already exists, DO NOTHING keeps the values set
    // there and created is false.
    Statement st(
        db, QStringLiteral("INSERT INTO TSysSet (ID, SysCGKey, SysCGTX, SysCGPrint, SysTXDay, "
                           "SysBYDay, SysRefresh, SysTXJZ, SysUseQX, SysSJQX, SysZYQX) "
                           "VALUES (1, :SysCGKey, :SysCGTX, :SysCGPrint, :SysTXDay, :SysBYDay, "
                           ":SysRefresh, :SysTXJZ, :SysUseQX, :SysSJQX, :SysZYQX) "
                           "ON CONFLICT (ID) DO NOTHING"));
    st.bind(QStringLiteral("SysCGKey"), D::SysCGKey);
    st.bind(QStringLiteral("SysCGTX"), D::SysCGTX);
    st.bind(QStringLiteral("SysCGPrint"), D::SysCGPrint);
    st.bind(QStringLiteral("SysTXDay"), D::SysTXDay);
    st.bind(QStringLiteral("SysBYDay"), D::SysBYDay);
    st.bind(QStringLiteral("SysRefresh"), D::SysRefresh);
    st.bind(QStringLiteral("SysTXJZ"), D::SysTXJZ);
    st.bind(QStringLiteral("SysUseQX"), D::SysUseQX);
    st.bind(QStringLiteral("SysSJQX"), D::SysSJQX);
    st.bind(QStringLiteral("SysZYQX"), D::SysZYQX);
    const bool created = st.exec() > 0;
    tx.commit();
    return created;
}

// The answers of the three steps are ignored. An error thrown by a later step leaves the earlier
// steps' commits in place.
void SeedInitialData(Database& db, const SeedSettings& settings) {
    SeedAuthorityCatalogue(db);
    SeedAdministrator(db, settings.administratorName, settings.administratorDigest);
    SeedSystemParameters(db);
}

} // namespace fleet::db
