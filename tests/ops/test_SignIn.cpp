// Sign-in over a loopback connection, on both engines: failed attempts lock the login name
// and the address for a while, the distinct refusals the client shows stay, and a plain
// digest is compared and upgraded in lower case.

#include "UserFixture.h"

#include "SignInThrottle.h"

#include <gmock/gmock.h>

using namespace fleet;
using namespace fleet::ops;
using namespace fleet::ops::test;

namespace {

class SignIn : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        saved_ = SignInThrottle::policy();
        SignInThrottle::reset();
        SignInPolicy policy;
        policy.firstDelay = std::chrono::milliseconds(0); // no waiting in tests
        policy.lockAfterName = 3;
        policy.lockAfterAddress = 5;
        SignInThrottle::setPolicy(policy);
    }
    void TearDown() override {
        SignInThrottle::setPolicy(saved_);
        SignInThrottle::reset();
        UserTest::TearDown();
    }
    /// A sign-in on a new connection with this digest; answers OpZT and MS.
    std::pair<int, std::string> signIn(const rpc::test::LoopbackServer& server, const char* name,
                                       const std::string& digest) {
        rpc::RpcClient client;
        connect(client, server);
        Variant op(1),
            list(Packed(TLoginRec, {{"ZYName", Variant(name)}, {"Pass", Variant(digest)}})),
            ms(Packed(TClientInfoRec, {{"ComputerName", Variant("PC-1")}}));
        client.setData(op, list, ms);
        return {static_cast<int>(op.toInt()), ms.toText()};
    }
    SignInPolicy saved_;
};

TEST_P(SignIn, FailuresLockTheNameThenTheAddressAndTheRefusalsStayDistinct) {
    addUser(QStringLiteral("2001"), QStringLiteral("张三"), "secret");
    addUser(QStringLiteral("2002"), QStringLiteral("李四"), "other");
    auto server = serve();
    EXPECT_EQ(signIn(*server, "无此人", ClientDigest("x")).second, "用户名不存在！");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(signIn(*server, "张三", ClientDigest("guess")).second, "密码错误！") << i;
    const auto locked = signIn(*server, "张三", ClientDigest("secret"));
    EXPECT_EQ(locked.first, -1) << "the right password is refused while the name is locked";
    EXPECT_THAT(locked.second, ::testing::HasSubstr("登录失败次数过多"));
    // Another name from the same address until the address has failed too often.
    EXPECT_EQ(signIn(*server, "李四", ClientDigest("other")).first, 1);
    EXPECT_EQ(signIn(*server, "李四", ClientDigest("wrong")).first, -1);
    const auto byAddress = signIn(*server, "李四", ClientDigest("other"));
    EXPECT_EQ(byAddress.first, -1) << "five failures from one address";
    EXPECT_THAT(byAddress.second, ::testing::HasSubstr("登录失败次数过多"));
}

TEST_P(SignIn, PlainDigestIsComparedAndUpgradedInLowerCase) {
    addUser(QStringLiteral("2001"), QStringLiteral("张三"), "old");
    const std::string digest = ClientDigest("pw");
    db().execRaw(QStringLiteral("update TLogin set Pass = '%1' where ZYID = '2001'")
                     .arg(QString::fromStdString(digest)));
    auto server = serve();
    const std::string upper = QString::fromStdString(digest).toUpper().toStdString();
    ASSERT_NE(upper, digest);
    EXPECT_EQ(signIn(*server, "张三", upper).first, 1) << "the reset digest, typed in capitals";
    EXPECT_EQ(signIn(*server, "张三", digest).first, 1) << "the client's own form still signs in";
    EXPECT_FALSE(db::IsPlainDigest(column(QStringLiteral("select Pass from TLogin "
                                                         "where ZYID = '2001'"))
                                       .value(0)));
}

} // namespace

FLEET_DB_TEST_ENGINES(SignIn);
