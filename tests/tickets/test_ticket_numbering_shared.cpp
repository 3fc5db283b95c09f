// Two workstations saving new tickets into one database at the same time
// never store the same number twice, and their audit events form one chain.
#include "db/audit_chain.h"
#include "db/database.h"
#include "support/db_fixture.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

using namespace kvtest;

namespace {

class SharedNumbering : public DbFixture
{
};

TEST_F(SharedNumbering, TwoWorkstationsStoreDistinctNumbers)
{
    constexpr int perWorkstation = 1000;
    std::vector<std::unique_ptr<QProcess>> workstations;
    for (int i = 0; i < 2; ++i) {
        auto helper = std::make_unique<QProcess>();
        helper->setProgram(QDir(qEnvironmentVariable("KELVAMORAN_BUILD_DIR"))
                               .filePath(QStringLiteral("ticket_save_helper")));
        helper->setArguments({databaseName(), QString::number(perWorkstation)});
        workstations.push_back(std::move(helper));
    }
    for (auto& helper : workstations) {
        helper->start();
    }
    for (auto& helper : workstations) {
        ASSERT_TRUE(helper->waitForFinished(300000));
        EXPECT_EQ(helper->exitCode(), 0) << helper->readAllStandardError().toStdString();
    }
    kv::SqlQuery check(db().connectionName(), QStringLiteral("check"));
    check.setSql(
        QStringLiteral("SELECT count(*) AS saved, count(DISTINCT \"TICKETNO\") AS numbers, "
                       "min(\"TICKETNO\") AS lowest, max(\"TICKETNO\") AS highest "
                       "FROM \"Tickets\""));
    check.open();
    EXPECT_EQ(check.value(QStringLiteral("saved")).toInt(), 2 * perWorkstation);
    EXPECT_EQ(check.value(QStringLiteral("numbers")).toInt(), 2 * perWorkstation);
    EXPECT_EQ(check.text(QStringLiteral("lowest")), QStringLiteral("000001"));
    EXPECT_EQ(check.text(QStringLiteral("highest")), QStringLiteral("002000"));
    // Both appended to one audit chain, one event per ticket, in one line.
    const kv::AuditVerification chain = kv::VerifyAuditChain(db());
    EXPECT_TRUE(chain.intact) << chain.problem.toStdString();
    EXPECT_EQ(chain.events, 2 * perWorkstation);
}

} // namespace
