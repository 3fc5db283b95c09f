// Two sites and a head office, each a cluster of the test's own with
// wal_level = logical: tickets saved at the sites arrive at the head office,
// an outage loses and doubles nothing, the head office's goods report is the
// sum of the sites', and a removed site leaves the others working.
#include "config/settings.h"
#include "core/errors.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/sql_query.h"
#include "hq/head_office.h"
#include "hq/site_name.h"
#include "hq/site_publication.h"
#include "reports/report_builders.h"
#include "reports/report_command.h"
#include "reports/report_window.h"
#include "reports/site_reports.h"
#include "support/db_fixture.h"
#include "support/wait_until.h"
#include "tickets/ticket_store.h"

#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

using namespace kv;

namespace {

// The superuser password of every cluster. The tests check that it never shows in a site's state
// or in an error.
const QString Password = QStringLiteral("vintaroq");
const QString SiteDatabase = QStringLiteral("weighbridge");
// Replication is asynchronous: a generous bound for a loaded machine, not a speed goal.
constexpr int ArrivalBound = 120000;

// wal_level only takes effect when the server starts, hence the restart. The admin connection is
// scoped so it is closed before stop().
std::unique_ptr<kvtest::PrivateCluster> logicalCluster()
{
    auto cluster = std::make_unique<kvtest::PrivateCluster>(Password);
    {
        kvtest::ServerAdmin admin(cluster->server(Password));
        admin.execute(QStringLiteral("ALTER SYSTEM SET wal_level = logical"));
    }
    cluster->stop();
    cluster->start();
    return cluster;
}

// A site with its own cluster and connection. saved counts the tickets it has saved, and it also
// varies their fields.
struct Site
{
    QString name;
    std::unique_ptr<kvtest::PrivateCluster> cluster;
    std::unique_ptr<Database> db;
    int saved = 0;

    // Handed to AddSite and carries the password. SiteStates must not show it back.
    QString conninfo() const
    {
        return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=postgres password=%3")
            .arg(cluster->port())
            .arg(SiteDatabase, Password);
    }

    void connect()
    {
        // Replaces any earlier connection. The outage test resets db before stopping the cluster
        // and calls this again after the restart.
        db = std::make_unique<Database>(QStringLiteral("site_") + name);
        db->open(cluster->server(Password).parameters(SiteDatabase));
    }

    // Saved the way the ticket window saves them, goods in turn.
    void saveTickets(int count)
    {
        TicketStore store(*db);
        // saved keeps counting across calls, so every ticket differs. Goods is Sand when saved is
        // 0, 3, 6…, so the first five are Sand, Clean Fill, Clean Fill, Sand, Clean Fill.
        for (int i = 0; i < count; ++i, ++saved) {
            TicketForm form;
            form.ticketNo = store.nextTicketNo().value_or(QString());
            form.dateBox = QStringLiteral("17/03/24");
            form.timeBox = QStringLiteral("10:15:00");
            form.rego = QStringLiteral("%1%2").arg(name.left(3).toUpper()).arg(saved % 7);
            form.client = QStringLiteral("Acme Waste");
            form.goods = saved % 3 == 0 ? QStringLiteral("Sand") : QStringLiteral("Clean Fill");
            form.pricePerUnit = QStringLiteral("2");
            form.priceBox = QStringLiteral("$ %1.00").arg(100 + saved);
            form.gross = QStringLiteral("%1").arg(30000 + saved * 10);
            form.tare = QStringLiteral("14200");
            form.net = QStringLiteral("%1").arg(15800 + saved * 10);
            form.ticketMode = QStringLiteral("New Ticket");
            form.weighType = QStringLiteral("COMPLETE");
            // Saved without printing, with a printer that does nothing.
            store.save(form, false, [](const TicketPrintout&) {});
        }
    }
};

// Sorted, so two lists are equal only if they hold the same numbers with no extra copies.
QStringList ticketNumbers(Database& db)
{
    SqlQuery query(db.connectionName(), QStringLiteral("numbers"));
    query.setSql(QStringLiteral("SELECT \"TICKETNO\" FROM \"Tickets\" ORDER BY \"TICKETNO\""));
    query.open();
    QStringList numbers;
    for (query.first(); !query.eof(); query.next()) {
        numbers.append(query.text(QStringLiteral("TICKETNO")));
    }
    return numbers;
}

// Product -> "weight|value" of a goods report's total rows.
std::map<QString, std::pair<double, double>> goodsTotals(const ReportDocument& report,
                                                         int firstField)
{
    // Only "Total" rows are added. The product is at firstField+5, the weight at +6 and the value
    // at +9, summed per product.
    std::map<QString, std::pair<double, double>> totals;
    for (const ReportRow& row : report.rows) {
        if (row.csv.value(firstField) == QLatin1String("Total")) {
            auto& total = totals[row.csv.value(firstField + 5)];
            total.first += row.csv.value(firstField + 6).toDouble();
            total.second += row.csv.value(firstField + 9).toDouble();
        }
    }
    return totals;
}

class HeadOffice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings is global. It is reset with Kg units here and again in TearDown, so no other
        // test sees these values.
        Settings = SettingsRecord{};
        Settings.Units = QStringLiteral("Kg");
        try {
            for (const char* name : {"north", "south"}) {
                Site site;
                site.name = QLatin1String(name);
                site.cluster = logicalCluster();
                // Each site gets the weighbridge database, the schema and the two products its
                // tickets use.
                kvtest::ServerAdmin(site.cluster->server(Password)).createDatabase(SiteDatabase);
                site.connect();
                CreateSchema(*site.db);
                for (const char* product : {"Clean Fill", "Sand"}) {
                    site.db->execute(
                        QStringLiteral("INSERT INTO \"Products\" (\"NAME\") VALUES (?)"),
                        {QLatin1String(product)});
                }
                m_sites.push_back(std::move(site));
            }
            m_hqCluster = logicalCluster();
            m_hq = std::make_unique<Database>(QStringLiteral("headOffice"));
            // The head office works from the cluster's postgres database.
            m_hq->open(m_hqCluster->server(Password).parameters(QStringLiteral("postgres")));
        } catch (const std::exception& error) {
            GTEST_FAIL() << "no clusters: " << error.what();
        }
    }

    void TearDown() override
    {
        // Connections are closed here, before the clusters go away with the fixture.
        m_hq.reset();
        for (Site& site : m_sites) {
            site.db.reset();
        }
        Settings = SettingsRecord{};
    }

    Site& site(int i) { return m_sites[static_cast<std::size_t>(i)]; }

    // Whether the head office holds exactly the site's tickets, each once.
    bool arrived(Site& s)
    {
        // OpenSiteDatabase can throw while the site's copy does not exist yet. That counts as not
        // yet arrived.
        try {
            const std::unique_ptr<Database> copy = OpenSiteDatabase(*m_hq, s.name);
            return ticketNumbers(*copy) == ticketNumbers(*s.db);
        } catch (const std::exception&) {
            return false;
        }
    }

    void expectArrival(Site& s)
    {
        // Polls arrived() until it holds or ArrivalBound passes.
        EXPECT_TRUE(kvtest::waitUntil([&] { return arrived(s); }, ArrivalBound))
            << s.name.toStdString();
    }

    std::vector<Site> m_sites;
    std::unique_ptr<kvtest::PrivateCluster> m_hqCluster;
    std::unique_ptr<Database> m_hq;
};

TEST_F(HeadOffice, GathersTheSitesTicketsThroughOutagesReportsThemAndLetsASiteGo)
{
    ASSERT_EQ(m_sites.size(), 2u);
    // A site with tickets from before the head office knew it.
    site(0).saveTickets(5);
    for (Site& s : m_sites) {
        // PublishSite returns text that must confirm logical WAL, the precondition for adding the
        // site.
        const QString told = PublishSite(*s.db);
        EXPECT_TRUE(told.contains(QStringLiteral("wal_level is logical"))) << told.toStdString();
        AddSite(*m_hq, s.name, s.conninfo());
    }
    // Names come back in this order.
    EXPECT_EQ(SiteNames(*m_hq), QStringList({"north", "south"}));
    site(0).saveTickets(4);
    site(1).saveTickets(6);
    for (Site& s : m_sites) {
        expectArrival(s);
    }
    // The last tables' copies are marked done a moment after their rows arrived.
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            // True only when every site reports "streaming".
            for (const SiteState& state : SiteStates(*m_hq)) {
                if (state.state != QLatin1String("streaming")) {
                    return false;
                }
            }
            return true;
        },
        ArrivalBound));
    for (const SiteState& state : SiteStates(*m_hq)) {
        EXPECT_EQ(state.state, QStringLiteral("streaming")) << state.name.toStdString();
        // The shown source keeps the port but not the password.
        EXPECT_FALSE(state.source.contains(Password)) << state.source.toStdString();
        EXPECT_TRUE(state.source.contains(QStringLiteral("port="))) << state.source.toStdString();
    }

    // North's server is down for a while: the head office waits for it.
    site(0).db.reset();
    // The site's connection was dropped first, then its server was stopped.
    site(0).cluster->stop();
    site(1).saveTickets(3);
    expectArrival(site(1));
    // The head office must show north as "link down", not drop it.
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            for (const SiteState& state : SiteStates(*m_hq)) {
                if (state.name == QLatin1String("north")) {
                    return state.state == QLatin1String("link down");
                }
            }
            return false;
        },
        ArrivalBound));
    site(0).cluster->start();
    // A new connection after the restart; tickets saved now must also arrive.
    site(0).connect();
    site(0).saveTickets(2);
    expectArrival(site(0));

    // The head office is down while both sites go on weighing.
    m_hq.reset();
    // Both sites save while the head office is stopped. A fresh connection under a new name
    // follows the restart.
    m_hqCluster->stop();
    site(0).saveTickets(7);
    site(1).saveTickets(8);
    m_hqCluster->start();
    m_hq = std::make_unique<Database>(QStringLiteral("headOffice2"));
    m_hq->open(m_hqCluster->server(Password).parameters(QStringLiteral("postgres")));
    for (Site& s : m_sites) {
        expectArrival(s);
        // No ticket is lost or doubled: north has 5+4+2+7 = 18 and south 6+3+8 = 17.
        EXPECT_EQ(ticketNumbers(*OpenSiteDatabase(*m_hq, s.name)).size(), s.saved);
    }

    // The goods report over both sites: each site's part is that site's own
    // report, and the totals over the sites are their sum.
    for (const bool detailed : {false, true}) {
        SCOPED_TRACE(detailed ? "detailed" : "summary");
        ReportRequest request;
        request.kind = ReportKind::Goods;
        request.from = QDate(2024, 3, 1);
        request.to = QDate(2024, 3, 31);
        request.detailed = detailed;
        // With "all" every row starts with a site name or "All sites".
        const std::optional<ReportDocument> all =
            BuildSiteReport(*m_hq, request, QStringLiteral("all"));
        ASSERT_TRUE(all.has_value());
        std::map<QString, std::pair<double, double>> expected;
        for (Site& s : m_sites) {
            const ReportDocument own = ProductReport(*s.db, request);
            ReportDocument part;
            for (const ReportRow& row : all->rows) {
                // A site's rows, with the site column removed, must total the same as that site's
                // own ProductReport.
                if (row.csv.value(0) == s.name) {
                    part.rows.push_back(row);
                    part.rows.back().csv.removeFirst();
                }
            }
            const auto siteTotals = goodsTotals(own, 0);
            EXPECT_EQ(goodsTotals(part, 0), siteTotals) << s.name.toStdString();
            for (const auto& [product, total] : siteTotals) {
                expected[product].first += total.first;
                expected[product].second += total.second;
            }
        }
        ReportDocument allSites;
        for (const ReportRow& row : all->rows) {
            // In these rows field 1 holds "Total", hence firstField 1 below.
            if (row.csv.value(0) == QLatin1String("All sites")) {
                allSites.rows.push_back(row);
            }
        }
        EXPECT_EQ(goodsTotals(allSites, 1), expected);
        // Both products, Sand and Clean Fill, appear.
        EXPECT_EQ(expected.size(), 2u);
    }

    // The same from the command line: --site all writes every site's rows and the totals over them.
    {
        QTemporaryDir folder;
        const QString csv = folder.filePath(QStringLiteral("goods.csv"));
        // Runs the report command with a factory that opens a new head office connection for each
        // session.
        const auto run = [&](const QString& siteName) {
            return RunReportCommand(
                {QStringLiteral("kelvamoran"), QStringLiteral("--report"), QStringLiteral("goods"),
                 QStringLiteral("--from"), QStringLiteral("2024-03-01"), QStringLiteral("--to"),
                 QStringLiteral("2024-03-31"), QStringLiteral("--summary"), QStringLiteral("--csv"),
                 csv, QStringLiteral("--site"), siteName},
                [&](const QStringList&) {
                    auto db = std::make_unique<Database>(QStringLiteral("reportSession"));
                    db->open(m_hqCluster->server(Password).parameters(QStringLiteral("postgres")));
                    return db;
                });
        };
        ASSERT_EQ(run(QStringLiteral("all")), 0);
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The header may be written with quotes or without.
        EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("Site,")) ||
                    lines.value(0).startsWith(QStringLiteral("\"Site\"")))
            << lines.value(0).toStdString();
        for (const char* first : {"north", "south", "All sites"}) {
            const QRegularExpression total(
                QStringLiteral("^\"?%1\"?,\"?Total").arg(QLatin1String(first)));
            // A summary holds one Total line per product, so two for each site and two for all
            // sites.
            EXPECT_EQ(lines.filter(total).size(), 2) << first << "\n"
                                                     << lines.join(QLatin1Char('\n')).toStdString();
        }
        // An unknown site makes the command return 2.
        EXPECT_EQ(run(QStringLiteral("east")), 2);
    }

    // The report window at the head office offers the sites; a site's own does not.
    {
        TfmReport window(*m_hq);
        auto* sites = window.findChild<QComboBox*>(QStringLiteral("cbSite"));
        ASSERT_NE(sites, nullptr);
        // The three entries are "all", north and south. "all" is chosen first, and index 2 picks
        // south.
        EXPECT_EQ(sites->count(), 3);
        EXPECT_EQ(window.site(), QStringLiteral("all"));
        sites->setCurrentIndex(2);
        EXPECT_EQ(window.site(), QStringLiteral("south"));
        TfmReport atSite(*site(0).db);
        // A site's own window has no site box and names no site.
        EXPECT_EQ(atSite.findChild<QComboBox*>(QStringLiteral("cbSite")), nullptr);
        EXPECT_TRUE(atSite.site().isEmpty());
    }

    // Letting north go: its slot at the site goes too, south carries on.
    EXPECT_TRUE(RemoveSite(*m_hq, QStringLiteral("north")).isEmpty());
    // Only south is left after removal.
    EXPECT_EQ(SiteNames(*m_hq), QStringList({"south"}));
    SqlQuery replicationSlots(site(0).db->connectionName(), QStringLiteral("slots"));
    replicationSlots.setSql(
        QStringLiteral("SELECT count(*) AS n FROM pg_catalog.pg_replication_slots"));
    replicationSlots.open();
    // Counted on north's own server: no replication slot is left there.
    EXPECT_EQ(replicationSlots.value(QStringLiteral("n")).toInt(), 0);
    site(1).saveTickets(2);
    expectArrival(site(1));
    // A report for a site that was removed throws.
    EXPECT_THROW(BuildSiteReport(*m_hq, ReportRequest{}, QStringLiteral("north")), Error);
}

TEST_F(HeadOffice, AFailedAdditionLeavesNothingBehindAndNamesAreChecked)
{
    // No publication yet at the site.
    EXPECT_THROW(AddSite(*m_hq, QStringLiteral("north"), site(0).conninfo()), Error);
    // A failed addition leaves no site named.
    EXPECT_TRUE(SiteNames(*m_hq).isEmpty());
    PublishSite(*site(0).db);
    // A wrong password: refused by the site, nothing made, the password never told.
    QString conninfo = site(0).conninfo();
    // Only the password is swapped, so the refusal comes from authentication.
    conninfo.replace(Password, QStringLiteral("not-the-password-x7"));
    try {
        AddSite(*m_hq, QStringLiteral("north"), conninfo);
        ADD_FAILURE() << "added with a wrong password";
    } catch (const Error& error) {
        // The error text must not repeat the wrong password.
        EXPECT_FALSE(error.message().contains(QStringLiteral("not-the-password-x7")));
    }
    EXPECT_TRUE(SiteNames(*m_hq).isEmpty());
    // Refused names: uppercase, a leading digit, a hyphen, one with quotes and SQL, the reserved
    // "all", and empty.
    for (const char* bad : {"North", "1st", "a-b", "x\"; DROP DATABASE postgres; --", "all", ""}) {
        EXPECT_THROW(AddSite(*m_hq, QLatin1String(bad), site(0).conninfo()), Error) << bad;
    }
    EXPECT_TRUE(SiteNames(*m_hq).isEmpty());
}

} // namespace
