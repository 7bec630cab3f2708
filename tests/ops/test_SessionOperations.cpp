// Sign-in, password change, business date and the client update files, over a real
// connection: every connection starts signed out, as a client finds it.

#include "QkFuction.h"
#include "SeedData.h"
#include "ServerTexts.h"
#include "TConn.h"
#include "UserFixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

using namespace fleet;
using namespace fleet::ops;
using namespace fleet::ops::test;

namespace {

// Adds helpers over UserTest that each send one operation on a client connection and hand back
// what the server wrote into the three values, so every test reads replies rather than requests.
class SessionOperations : public UserTest {
protected:
    // The three values of one call; the tests read OpZT as the result code, StrList as the payload
    // and MS as the message.
    struct Answer {
        Variant OpZT, StrList, MS;
    };
    // setData takes the copies by reference and replaces them with the server's reply, so the
    // returned Answer holds the answer and not what was sent; omitted arguments go out as empty
    // variants.
    static Answer send(rpc::RpcClient& client, Variant op, Variant strList = {}, Variant ms = {}) {
        Answer a{std::move(op), std::move(strList), std::move(ms)};
        client.setData(a.OpZT, a.StrList, a.MS);
        return a;
    }
    // A fixed client-info record sent as MS with each sign-in; the noInfo case below shows a
    // sign-in with an empty MS is refused as a bad record.
    static Variant ClientInfo() {
        return Packed(TClientInfoRec, {{"ComputerName", Variant("PC-1")},
                                       {"ComputerIP", Variant("10.0.0.5")},
                                       {"Version", Variant("2.0")}});
    }
    // Operation 1 with the name and only the client digest of the password in a login record.
    static Answer login(rpc::RpcClient& client, const char* name, std::string_view password) {
        return send(client, Variant(1),
                    Packed(TLoginRec,
                           {{"ZYName", Variant(name)}, {"Pass", Variant(ClientDigest(password))}}),
                    ClientInfo());
    }
    // Decodes the login record a sign-in returns in StrList; a nonzero result from VariantToRecord
    // fails the test, but the record is still returned.
    static Record Unpacked(const Variant& v) {
        Record rec(TLoginRec);
        EXPECT_EQ(VariantToRecord(v, rec), 0);
        return rec;
    }
    // Probes with operation 102 and counts any reply other than the not-signed-in message as
    // signed in, so it tells only that one message apart.
    static bool SignedIn(rpc::RpcClient& client) {
        return send(client, Variant(102)).MS != Variant(T(MsgNotSignedIn()));
    }
};

TEST_P(SessionOperations, LoginIsRefusedWithAClearReasonAndAcceptedWithTheRightDigest) {
    addUser(QStringLiteral("2001"), QStringLiteral("张三"), "secret", 2);
    addUser(QStringLiteral("2002"), QStringLiteral("李四"), "secret", 3, false);
    auto server = serve();
    rpc::RpcClient client;
    connect(client, *server);

    // Unknown name, a password differing only in case, an empty password and a disabled user; each
    // must give -1, its own message, UserID "-1", and leave the connection signed out.
    const struct {
        const char* name;
        const char* password;
        const char* message;
    } refusals[] = {
        {"王五", "secret", "用户名不存在！"},
        {"张三", "Secret", "密码错误！"},
        {"张三", "", "密码错误！"},
        {"李四", "secret", "该用户已被禁用,请与管理员联系！"},
    };
    for (const auto& r : refusals) {
        Answer a = login(client, r.name, r.password);
        EXPECT_EQ(a.OpZT, Variant(-1)) << r.name;
        EXPECT_EQ(a.MS, Variant(r.message)) << r.name;
        EXPECT_EQ(Unpacked(a.StrList).text("UserID"), "-1") << r.name;
        EXPECT_FALSE(SignedIn(client)) << r.name;
    }

    Answer ok = login(client, "张三", "secret");
    EXPECT_EQ(ok.OpZT, Variant(1));
    EXPECT_EQ(ok.MS, Variant("登录成功！"));
    const Record rec = Unpacked(ok.StrList);
    EXPECT_EQ(rec.text("UserID"), "2001");
    EXPECT_EQ(rec.toInt("ManageLevel"), 2);
    EXPECT_EQ(rec.text("ZYName"), "张三");
    EXPECT_TRUE(SignedIn(client));

    // The connection stays with its user.
    addUser(QStringLiteral("2003"), QStringLiteral("赵六"), "x");
    // Once signed in, a second sign-in on the same connection is refused.
    Answer other = login(client, "赵六", "x");
    EXPECT_EQ(other.OpZT, Variant(-1));
    // The identifier "2003" is ignored and the check runs for the signed-in user, who holds no
    // authority "0101"; here OpZT comes back as the text "0", not a number.
    Answer check = send(client, Variant(103), Variant("2003"), Variant("0101"));
    EXPECT_EQ(check.OpZT, Variant("0"));

    // Broken records run nothing.
    Answer noInfo = send(client, Variant(1), ok.StrList, Variant());
    EXPECT_EQ(noInfo.OpZT, Variant(-1));
    EXPECT_EQ(noInfo.MS, Variant(T(MsgBadRecord())));
}

TEST_P(SessionOperations, PlainDigestOfAResetIsAcceptedOnceAndReplacedByTheHashedForm) {
    addUser(QStringLiteral("2001"), QStringLiteral("张三"), "old");
    // What the password reset of the users screen once stored: the plain digest (operation 5
    // now runs procedure calls only, so it is written here directly).
    exec(QStringLiteral("update dbo.TLogin set Pass='d41d8cd98f00b204e9800998ecf8427e' "
                        "where ZYID='2001'"));
    // Pins the stored value to the client digest of an empty password, so after the reset the
    // empty password is the one that signs in.
    EXPECT_EQ(ClientDigest(""), "d41d8cd98f00b204e9800998ecf8427e");

    auto server = serve();
    rpc::RpcClient client;
    connect(client, *server);
    // The old password no longer matches; the empty one does, and that sign-in rewrites the stored
    // form.
    EXPECT_EQ(login(client, "张三", "old").OpZT, Variant(-1));
    EXPECT_EQ(login(client, "张三", "").OpZT, Variant(1));

    // After the upgrade Pass holds neither the plain digest nor any text containing it, Salt is
    // filled and HashKind names the PBKDF2-SHA256 scheme.
    const db::ResultSet row =
        db::Statement(db(), QStringLiteral("select Pass, Salt, HashKind from TLogin "
                                           "where ZYID = '2001'"))
            .open();
    ASSERT_EQ(row.rowCount(), 1);
    const QString pass = row.value(0, 0).toString();
    EXPECT_FALSE(db::IsPlainDigest(pass));
    EXPECT_FALSE(pass.contains(QString::fromStdString(ClientDigest(""))));
    EXPECT_FALSE(row.value(0, 1).toString().isEmpty());
    EXPECT_TRUE(row.value(0, 2).toString().startsWith(QStringLiteral("PBKDF2-SHA256:")));

    // The hashed form signs in again on a new connection.
    rpc::RpcClient again;
    connect(again, *server);
    EXPECT_EQ(login(again, "张三", "").OpZT, Variant(1));

    // The administrator of a fresh database starts the same way.
    db::SeedInitialData(db());
    rpc::RpcClient admin;
    connect(admin, *server);
    Answer first = login(admin, "admin", "");
    ASSERT_EQ(first.OpZT, Variant(1));
    EXPECT_EQ(Unpacked(first.StrList).text("UserID"), "1000");
    EXPECT_EQ(Unpacked(first.StrList).toInt("ManageLevel"), 1);
    EXPECT_FALSE(db::IsPlainDigest(column(QStringLiteral("select Pass from TLogin "
                                                         "where ZYID = '1000'"))
                                       .value(0)));
}

TEST_P(SessionOperations, UserIdIsCutTo20CharactersAndTheSessionKeepsTheWholeOne) {
    // Five characters past the 20 the login record keeps, so the cut is visible.
    const QString longId = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"); // 25 characters
    addUser(longId, QStringLiteral("长号用户"), "pw");
    addAuthority(QStringLiteral("01"), QStringLiteral("基础资料"), QStringLiteral("00"));
    grant(longId, QStringLiteral("01"), 1);
    auto server = serve();
    rpc::RpcClient client;
    connect(client, *server);
    Answer ok = login(client, "长号用户", "pw");
    ASSERT_EQ(ok.OpZT, Variant(1));
    EXPECT_EQ(Unpacked(ok.StrList).text("UserID"), "ABCDEFGHIJKLMNOPQRST");
    // Operation 103 answers for the session's user whatever identifier comes with it.
    for (const char* sent : {"ABCDEFGHIJKLMNOPQRST", "1000", ""}) {
        Answer a = send(client, Variant(103), Variant(sent), Variant("01"));
        EXPECT_EQ(a.OpZT, Variant("1")) << sent;
        EXPECT_EQ(a.StrList, Variant(sent));
        EXPECT_EQ(a.MS, Variant("01"));
        EXPECT_EQ(send(client, Variant(103), Variant(sent), Variant("02")).OpZT, Variant("0"));
    }
}

TEST_P(SessionOperations, PasswordChangeNeedsTheOldPasswordAndTheOwnUser) {
    addUser(QStringLiteral("2001"), QStringLiteral("张三"), "old");
    addUser(QStringLiteral("2002"), QStringLiteral("李四"), "other");
    auto server = serve();
    rpc::RpcClient client;
    connect(client, *server);
    ASSERT_EQ(login(client, "张三", "old").OpZT, Variant(1));
    // Operation 34 with a password record carrying the target user and the client digests of the
    // old and new passwords.
    auto change = [&](const char* user, std::string_view oldPw, std::string_view newPw) {
        return send(client, Variant(34),
                    Packed(TPwdRec, {{"UserID", Variant(user)},
                                     {"UserOldPW", Variant(ClientDigest(oldPw))},
                                     {"UserNewPW", Variant(ClientDigest(newPw))}}));
    };
    Answer wrong = change("2001", "wrong", "new");
    EXPECT_EQ(wrong.OpZT, Variant("-1"));
    EXPECT_EQ(wrong.MS, Variant("原密码错误！"));
    // Refused even though the old password is right for that user, since only the signed-in user's
    // own password may change.
    Answer foreign = change("2002", "other", "new");
    EXPECT_EQ(foreign.OpZT, Variant("-1"));
    EXPECT_EQ(foreign.MS, Variant("只能修改本人的密码！"));
    Answer done = change("2001", "old", "new");
    EXPECT_EQ(done.OpZT, Variant("1"));
    EXPECT_EQ(done.MS, Variant("密码修改成功！"));
    // A StrList that is not a record gets the bad-record message.
    EXPECT_EQ(send(client, Variant(34), Variant("not a record")).MS, Variant(T(MsgBadRecord())));

    // A fresh connection, because the first one stays signed in as its user.
    rpc::RpcClient next;
    connect(next, *server);
    EXPECT_EQ(login(next, "张三", "old").OpZT, Variant(-1));
    EXPECT_EQ(login(next, "张三", "new").OpZT, Variant(1));
    EXPECT_EQ(login(next, "李四", "other").OpZT, Variant(-1)); // connection already taken
}

TEST_P(SessionOperations, BusinessDateIsServedBeforeSignIn) {
    auto server = serve();
    rpc::RpcClient client;
    connect(client, *server);
    // Reading the date before and after the call lets the test pass when the call crosses
    // midnight.
    const QDate before = QDate::currentDate();
    Answer a = send(client, Variant(100), Variant(), Variant(""));
    const QDate after = QDate::currentDate();
    // Operation 100 echoes its own code and answers the date as yyyy-MM-dd without any sign-in.
    EXPECT_EQ(a.OpZT, Variant(100));
    EXPECT_EQ(a.MS, Variant(""));
    const QString text = QString::fromStdString(a.StrList.toText());
    EXPECT_TRUE(text == before.toString(QStringLiteral("yyyy-MM-dd")) ||
                text == after.toString(QStringLiteral("yyyy-MM-dd")))
        << text.toStdString();
}

// Points the program path at a fresh temporary folder for each test and clears it afterwards, so
// the update operations see only files the test writes.
class UpdateFiles : public SessionOperations {
protected:
    void SetUp() override {
        SessionOperations::SetUp();
        ASSERT_TRUE(home_.isValid());
        TConn::setProgramPath(home_.path());
    }
    void TearDown() override {
        TConn::setProgramPath(QString());
        SessionOperations::TearDown();
    }
    // Creates any missing parent folders and returns the absolute path, which the tests then
    // compare with what the server lists and accepts.
    QString write(const QString& relative, const QByteArray& bytes) {
        const QString path = home_.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir home_;
};

TEST_P(UpdateFiles, VersionListAndFetchStayInsideTheUpdateFolder) {
    auto server = serve();
    rpc::RpcClient client;
    connect(client, *server);

    // Without a version file operation 300 answers -1 and "0"; without files operation 301 answers
    // 0 and an empty list.
    Answer none = send(client, Variant(300));
    EXPECT_EQ(none.OpZT, Variant(-1));
    EXPECT_EQ(none.StrList, Variant("0"));
    Answer empty = send(client, Variant(301));
    EXPECT_EQ(empty.OpZT, Variant(0));
    EXPECT_EQ(empty.StrList, Variant(""));

    // The spaces around the version number are trimmed, giving "2.5.1".
    write(QStringLiteral("ZaDivizu/SysVersion.ini"), "[SysConfig]\nversionnumber=  2.5.1  \n");
    // The explicit length of 6 keeps the zero byte inside the data, so the fetch must carry binary
    // content whole.
    const QString top = write(QStringLiteral("ZaDivizu/fleetclient"), QByteArray("\x7f"
                                                                                 "ELF\0x",
                                                                                 6));
    const QString sub = write(QStringLiteral("ZaDivizu/Report/出车单.html"), "<html/>");
    // A file beside the update folder that must never be listed or fetched.
    const QString outside = write(QStringLiteral("DBLink.ini"), "password=secret");

    Answer version = send(client, Variant(300));
    EXPECT_EQ(version.OpZT, Variant(0));
    EXPECT_EQ(version.StrList, Variant("2.5.1"));

    // The list holds absolute paths of every file under ZaDivizu, subfolders included, and nothing
    // outside it.
    Answer list = send(client, Variant(301));
    EXPECT_EQ(list.OpZT, Variant(0));
    std::vector<std::string> files;
    DecodeList(files, list.StrList.toText());
    EXPECT_THAT(files,
                testing::UnorderedElementsAre(
                    T(sub), T(top), T(home_.filePath(QStringLiteral("ZaDivizu/SysVersion.ini")))));

    // A fetch answers the path relative to the update folder in StrList and the raw file bytes in
    // MS.
    Answer fetched = send(client, Variant(302), Variant(T(sub)));
    EXPECT_EQ(fetched.OpZT, Variant(0));
    EXPECT_EQ(fetched.StrList, Variant("Report/出车单.html"));
    EXPECT_EQ(fetched.MS, Variant(ByteArray{'<', 'h', 't', 'm', 'l', '/', '>'}));
    Answer binary = send(client, Variant(302), Variant(T(top)));
    EXPECT_EQ(binary.MS, Variant(ByteArray{0x7f, 'E', 'L', 'F', 0, 'x'}));

    // A link inside the folder that leads to the outside file.
    ASSERT_TRUE(QFile::link(outside, home_.filePath(QStringLiteral("ZaDivizu/link.ini"))));
    // An outside path, a ".." escape, the link, a folder, a missing file, a system file and an
    // empty path.
    const QString refused[] = {
        outside,
        home_.filePath(QStringLiteral("ZaDivizu/../DBLink.ini")),
        home_.filePath(QStringLiteral("ZaDivizu/link.ini")),
        home_.filePath(QStringLiteral("ZaDivizu/Report")),
        home_.filePath(QStringLiteral("ZaDivizu/missing")),
        QStringLiteral("/etc/passwd"),
        QString(),
    };
    // Each refusal answers -1, echoes the sent path and leaves MS as sent.
    for (const QString& path : refused) {
        Answer a = send(client, Variant(302), Variant(T(path)), Variant("keep"));
        EXPECT_EQ(a.OpZT, Variant(-1)) << T(path);
        EXPECT_EQ(a.StrList, Variant(T(path)));
        EXPECT_EQ(a.MS, Variant("keep"));
    }
}

FLEET_DB_TEST_ENGINES(SessionOperations);
FLEET_DB_TEST_ENGINES(UpdateFiles);

} // namespace
