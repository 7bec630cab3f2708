#pragma once
// A signed-in session on a fresh, migrated database, once per engine.

#include "Migrations.h"
#include "StatementRunner.h"
#include "TestDatabases.h"
#include "UnDBServer.h"

#include <memory>

namespace fleet::ops::test {

class SessionTest : public db::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db::Migrate(db());
        session_ = std::make_unique<TDBServer>(testDatabase().settings());
        ASSERT_TRUE(session_->isConnected());
        session_->signIn(QStringLiteral("1000"), 1);
    }
    void TearDown() override {
        session_.reset();
        DbTest::TearDown();
    }

    TDBServer& session() { return *session_; }

    /// One SetData call through the dispatcher; answers the three arguments after it.
    struct Answer {
        Variant OpZT, StrList, MS;
    };
    Answer call(Variant op, Variant strList = Variant(), Variant ms = Variant()) {
        Answer a{std::move(op), std::move(strList), std::move(ms)};
        session_->ExecOperation(a.OpZT, a.StrList, a.MS);
        return a;
    }

    /// Adds dictionary rows directly, as the fixture of counts and selects.
    void addCodes(int count) {
        for (int i = 1; i <= count; ++i)
            db().execRaw(QStringLiteral("insert into TCode (ZDCode, LB, ZDMC, ZJM) values "
                                        "('%1', 'CLYS', '颜色%1', 'YS%1')")
                             .arg(i));
    }
    int codeCount() {
        return db::Statement(db(), QStringLiteral("select count(*) from TCode"))
            .open()
            .value(0, 0)
            .toInt();
    }

private:
    std::unique_ptr<TDBServer> session_;
};

} // namespace fleet::ops::test
