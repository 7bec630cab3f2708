#pragma once
// A signed-in session (SessionFixture.h) with helpers that write staff, logins, roles and
// authority rows directly, and a loopback server whose connections start signed out.

#include "Des.h"
#include "Keys.h"
#include "LoopbackServer.h"
#include "MD5.h"
#include "PasswordHash.h"
#include "RpcClient.h"
#include "SessionFixture.h"
#include "UnSetData.h"
#include "UnVQServer.h"

#include <QRandomGenerator>

namespace fleet::ops::test {

inline std::string T(const QString& s) {
    return s.toStdString();
}

/// The password digest as the client makes it, computed here from the cipher and the
/// digest routines rather than by the server's code.
inline std::string ClientDigest(std::string_view password) {
    return sMD5::DigestText(DesEncryptHex(password, DefaultPasswordKey()));
}

class UserTest : public SessionTest {
protected:
    /// A staff member with a login whose password is kept as the server keeps it.
    void addUser(const QString& id, const QString& name, std::string_view password, int level = 3,
                 bool active = true) {
        addStaff(id, name);
        const db::StoredPassword stored =
            db::HashPasswordDigest(QString::fromStdString(ClientDigest(password)));
        exec(QStringLiteral("insert into TLogin (ZYID, Pass, Salt, HashKind, BZ, ZT) "
                            "values (:U, :P, :S, :K, :B, :Z)"),
             {id, stored.pass, stored.salt, stored.hashKind, QString::number(level),
              active ? 1 : 2});
    }
    void addStaff(const QString& code, const QString& name, const QString& unit = {},
                  const QString& department = {}) {
        exec(QStringLiteral("insert into TZY (ZYCode, ZYName, BMID, BMID1, ZT) "
                            "values (:C, :N, :B, :D, 1)"),
             {code, name, unit, department});
    }
    void addAuthority(const QString& code, const QString& caption, const QString& parent) {
        exec(QStringLiteral("insert into tAuth (QXCode, QXName, Prid) values (:C, :N, :P)"),
             {code, caption, parent});
    }
    void addRole(const QString& code, const QString& name) {
        exec(QStringLiteral("insert into tRole (RoCode, RoName) values (:C, :N)"), {code, name});
    }
    void joinRole(const QString& user, const QString& role) {
        exec(QStringLiteral("insert into TUR (URID, ZYID, RoID) values (:I, :U, :R)"),
             {QString::number(QRandomGenerator::global()->generate()), user, role});
    }
    /// A TURQX row: ZT 1 for a user, 2 for a role.
    void grant(const QString& owner, const QString& code, int zt, int state = 2) {
        exec(QStringLiteral("insert into TURQX (URCode, QXID, TreeState, ZT) "
                            "values (:O, :Q, :S, :Z)"),
             {owner, code, state, zt});
    }
    void exec(const QString& sql, const QVariantList& values = {}) {
        db::Statement st(db(), sql);
        for (int i = 0; i < values.size(); ++i)
            st.bindPositional(i, values[i]);
        st.exec();
    }
    /// The first column of every row, as text.
    QStringList column(const QString& sql) {
        QStringList out;
        for (const QVariantList& row : db::Statement(db(), sql).open().rows)
            out << row.value(0).toString();
        return out;
    }
    int count(const QString& sql) { return column(sql).value(0).toInt(); }

    /// A server whose connections each start signed out, as a client finds them.
    std::unique_ptr<rpc::test::LoopbackServer> serve() {
        db::ConnectionSettings settings = testDatabase().settings();
        return std::make_unique<rpc::test::LoopbackServer>([settings] {
            return std::make_unique<TVQServer>(std::make_unique<TDBServer>(settings));
        });
    }
    static void connect(rpc::RpcClient& client, const rpc::test::LoopbackServer& server) {
        client.connectTo(QStringLiteral("127.0.0.1"), server.port(), 5000);
    }

    /// A packed record of `layout` with the given text and integer fields.
    static Variant Packed(const RecordLayout& layout,
                          std::initializer_list<std::pair<const char*, Variant>> fields) {
        Record rec(layout);
        for (const auto& [name, value] : fields)
            rec.setValue(name, value);
        Variant packed;
        RecordToVariant(rec, packed);
        return packed;
    }
};

} // namespace fleet::ops::test
