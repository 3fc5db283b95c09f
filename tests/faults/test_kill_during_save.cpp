// Kills a process saving tickets and taking counter payments at every step of
// the save, starts it again, and checks after each run that the database kept
// every reported record whole and nothing half-written, each with its audit event.
#include "config/settings.h"
#include "db/audit_chain.h"
#include "db/quote_identifier.h"
#include "db/sql_query.h"
#include "registers/register_fixture.h"
#include "support/settings_file.h"
#include "support/wait_until.h"

#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <optional>

using namespace kvtest;

namespace {

// Fault point names for a ticket save. A run puts one in KELVAMORAN_FAULT as "point:pass" or
// "point:pass:delay". The test later expects every name here and in PaymentPoints to have killed a
// helper at least once.
const QStringList TicketPoints{
    "ticket.before-insert", "ticket.after-insert",  "ticket.after-stock", "ticket.before-print",
    "ticket.after-print",   "ticket.before-commit", "ticket.after-commit"};
// Fault point names for a counter payment. Each is run on the first and on the second payment of a
// run, like the ticket points.
const QStringList PaymentPoints{"payment.before-insert",   "payment.after-account-tickets",
                                "payment.after-insert",    "payment.before-print",
                                "payment.before-commit",   "payment.after-commit",
                                "payment.after-receipt-no"};

// One launch of kill_helper: the fault to inject, the operation letters passed on its command
// line, and whether the kill must happen.
struct HelperRun
{
    // Colon separated: point, pass, then an optional delay, e.g. "payment.before-print:1:1500".
    // runHelper counts only the text before the first colon as the point hit.
    QString fault; // KELVAMORAN_FAULT; empty for a run left alone
    QString operations;
    // Set only where the operations are known to reach the point at that pass. A run that then
    // ends normally is a failure, not a quiet pass.
    bool mustDie = false;
};

// What the helpers said, over all runs.
struct Ledger
{
    // Tags are "R<run>-<index>" and run numbers only grow, so no later run overwrites an earlier
    // run's entry.
    QHash<QString, QJsonObject> ticketIntents; // tag -> the columns it meant to store
    QHash<QString, QString> ticketsStored;     // tag -> ticket number reported
    QSet<QString> paymentIntents;
    // Filled only from PAID lines, which the helper writes after pay() returned. This is the set
    // that must be found in the database.
    QHash<QString, QString> paid; // tag -> receipt number reported
};

// Counters over the whole test, printed at the end. Each count of a problem also goes with an
// ADD_FAILURE.
struct Figures
{
    int runs = 0;
    int killed = 0;
    QSet<QString> pointsHit;
    int ticketsChecked = 0;
    int paymentsChecked = 0;
    int rowsLost = 0;
    int halfRows = 0;
    int numbersTwice = 0;
    int stockMismatches = 0;
    int receiptSettingBehind = 0;
    // Times the next receipt number was not ahead of the highest stored one after a faulted run.
    // These are accepted rather than failed.
    int receiptSettingOneBehindAfterKill = 0;
    int rowsWithoutTheirEvent = 0;
};

// "Mulch R3-1" and "Mulch R3-1 - Bag" both carry the tag "R3-1".
QString TagOf(const QString& text)
{
    // The second space-separated word. It works for the Itemtransactions "Item" text and the
    // account Tickets "GOODS" text alike.
    return text.section(QLatin1Char(' '), 1, 1);
}

// Runs the helper against the fixture's database, then checks the whole database after every run.
// The checks use what all runs so far have reported, so the runs build on one another.
class KillDuringSave : public RegisterFixture
{
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        // Stock starts at 0. After any run, INSTOCK must then equal the signed net of the stored
        // tickets.
        seed(QStringLiteral("Products"), {QStringLiteral("NAME"), QStringLiteral("INSTOCK")},
             {QStringLiteral("Clean Fill"), QStringLiteral("0")});
        // The single query object behind select(), on the fixture's own connection.
        m_check =
            std::make_unique<kv::SqlQuery>(db().connectionName(), QStringLiteral("killCheck"));
    }
    void TearDown() override
    {
        // Dropped before the base TearDown, because it was opened on db()'s connection.
        m_check.reset();
        RegisterFixture::TearDown();
    }

    // Runs the helper once; returns whether it was killed.
    bool runHelper(const HelperRun& run, int number)
    {
        QProcess helper;
        // The helper binary is expected in KELVAMORAN_BUILD_DIR.
        helper.setProgram(QDir(qEnvironmentVariable("KELVAMORAN_BUILD_DIR"))
                              .filePath(QStringLiteral("kill_helper")));
        // The run number becomes the helper's run argument. It makes each run's tags, regos and
        // weights differ from those of earlier runs.
        helper.setArguments({databaseName(), QString::number(number), run.operations});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KELVAMORAN_SETTINGS"), m_settings.path());
        environment.insert(QStringLiteral("KELVAMORAN_PDF_DIR"), m_pdf.path());
        // Removed first so that a run meant to be left alone never inherits a fault from the
        // test's own environment.
        environment.remove(QStringLiteral("KELVAMORAN_FAULT"));
        if (!run.fault.isEmpty()) {
            environment.insert(QStringLiteral("KELVAMORAN_FAULT"), run.fault);
        }
        helper.setProcessEnvironment(environment);
        helper.start();
        EXPECT_TRUE(helper.waitForFinished(30000)) << run.fault.toStdString();
        // CrashExit means the helper ended on a signal. exitCode() then holds the signal number,
        // not a return code.
        const bool killed = helper.exitStatus() == QProcess::CrashExit;
        if (killed) {
            // Killed by the fault point, not crashed by itself.
            EXPECT_EQ(helper.exitCode(), SIGKILL) << run.fault.toStdString();
        } else {
            // A normal exit must be 0. The helper returns 1 on an exception and 3 when any message
            // box was raised, and either fails here along with its stderr.
            EXPECT_EQ(helper.exitCode(), 0)
                << run.fault.toStdString() << ": " << helper.readAllStandardError().toStdString();
        }
        // The point was expected to be reached with these operations, so surviving it means the
        // fault never fired.
        if (run.mustDie) {
            EXPECT_TRUE(killed) << run.fault.toStdString() << " " << run.operations.toStdString()
                                << " was never reached";
        }
        if (run.fault.isEmpty()) {
            EXPECT_FALSE(killed);
        }
        // Read even after a kill. The helper flushes each line as it writes it, so every line that
        // reached the pipe is whole.
        read(QString::fromUtf8(helper.readAllStandardOutput()));
        ++m_figures.runs;
        if (killed) {
            ++m_figures.killed;
            // Only the point name is kept, e.g. "ticket.before-print:1:300" counts as
            // "ticket.before-print".
            m_figures.pointsHit.insert(run.fault.section(QLatin1Char(':'), 0, 0));
        }
        return killed;
    }

    // Each line is "KIND tag rest". rest is everything after the second space, so compact JSON
    // holding values such as "Acme Waste" stays in one piece.
    void read(const QString& output)
    {
        for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString kind = line.section(QLatin1Char(' '), 0, 0);
            const QString tag = line.section(QLatin1Char(' '), 1, 1);
            const QString rest = line.section(QLatin1Char(' '), 2);
            if (kind == QLatin1String("TICKET-INTENT")) {
                m_ledger.ticketIntents.insert(tag, QJsonDocument::fromJson(rest.toUtf8()).object());
            } else if (kind == QLatin1String("TICKET-STORED")) {
                m_ledger.ticketsStored.insert(tag, rest);
            } else if (kind == QLatin1String("PAY-INTENT")) {
                m_ledger.paymentIntents.insert(tag);
            } else if (kind == QLatin1String("PAID")) {
                m_ledger.paid.insert(tag, rest);
            }
        }
    }

    // Closes and reopens the shared query. The returned reference is only good until the next
    // select(), so each caller finishes its rows before calling again.
    kv::SqlQuery& select(const QString& statement, const QVariantList& values = {})
    {
        m_check->close();
        m_check->setSql(statement, values);
        m_check->open();
        return *m_check;
    }

    // Checks every stored ticket: its number is used once, it was announced, it holds every
    // announced column, and all reported tickets are there. Then it checks stock against their
    // nets.
    void checkTickets()
    {
        QSet<QString> numbers;
        QHash<QString, QString> numberOfTag;
        double moved = 0;
        // Rows with TICKETNO "ITEM" are the lines of account payments. checkPayments checks those.
        kv::SqlQuery& rows = select(
            QStringLiteral("SELECT * FROM \"Tickets\" WHERE \"TICKETNO\" <> ? ORDER BY serial"),
            {QStringLiteral("ITEM")});
        // The database keeps all runs, so this is the running total and the printed figure is the
        // last run's.
        m_figures.ticketsChecked = rows.recordCount();
        for (rows.first(); !rows.eof(); rows.next()) {
            const QString tag = rows.text(QStringLiteral("CUSTOM2"));
            const QString number = rows.text(QStringLiteral("TICKETNO"));
            if (numbers.contains(number)) {
                ++m_figures.numbersTwice;
                ADD_FAILURE() << "ticket number stored twice: " << number.toStdString();
            }
            numbers.insert(number);
            numberOfTag.insert(tag, number);
            // A row whose tag never had an intent line was written without being announced. It
            // counts as half written.
            const auto intent = m_ledger.ticketIntents.constFind(tag);
            if (intent == m_ledger.ticketIntents.constEnd()) {
                ++m_figures.halfRows;
                ADD_FAILURE() << "a ticket row nobody meant to store: " << tag.toStdString();
                continue;
            }
            // The announced columns are compared as text. Only the first mismatching column of a
            // row is counted and reported.
            for (auto column = intent->begin(); column != intent->end(); ++column) {
                if (rows.text(column.key()) != column.value().toString()) {
                    ++m_figures.halfRows;
                    ADD_FAILURE() << "ticket " << tag.toStdString() << " column "
                                  << column.key().toStdString() << " is \""
                                  << rows.text(column.key()).toStdString() << "\", meant \""
                                  << column.value().toString().toStdString() << "\"";
                    break;
                }
            }
            const double net = rows.text(QStringLiteral("NET")).toDouble();
            // "O" takes stock out and anything else brings it in. Net 1500 going out gives -1500.
            moved += rows.text(QStringLiteral("DIRECTION")) == QLatin1String("O") ? -net : net;
        }
        // Only tickets reported stored must be present, with the exact number reported. An intent
        // without a stored line may be absent, since the kill may have come before the commit.
        for (auto stored = m_ledger.ticketsStored.cbegin(); stored != m_ledger.ticketsStored.cend();
             ++stored) {
            if (numberOfTag.value(stored.key()) != stored.value()) {
                ++m_figures.rowsLost;
                ADD_FAILURE() << "ticket " << stored.value().toStdString() << " ("
                              << stored.key().toStdString() << ") was reported stored but is "
                              << "not there";
            }
        }
        const QString stock =
            select(QStringLiteral("SELECT \"INSTOCK\" FROM \"Products\" WHERE \"NAME\" = ?"),
                   {QStringLiteral("Clean Fill")})
                .text(QStringLiteral("INSTOCK"));
        // Compared with a small tolerance because both sides are doubles.
        if (std::fabs(stock.toDouble() - moved) > 1e-6) {
            ++m_figures.stockMismatches;
            ADD_FAILURE() << "stock " << stock.toStdString() << " but the stored tickets moved "
                          << moved;
        }
    }

    // Returns the highest receipt number stored.
    qlonglong checkPayments()
    {
        // Each helper payment writes two lines, "Mulch <tag>" and "Sand <tag>". These maps group
        // the lines by receipt and by tag.
        QHash<QString, QSet<QString>> tagsOfReceipt;
        QHash<QString, QSet<QString>> receiptsOfTag;
        QHash<QString, int> linesOfTag;
        QSet<QString> accountTags;
        qlonglong highest = 0;
        kv::SqlQuery& lines = select(QStringLiteral(
            "SELECT \"Receiptno\", \"Item\", \"Paytype\" FROM \"Itemtransactions\""));
        for (lines.first(); !lines.eof(); lines.next()) {
            const QString receipt = lines.text(QStringLiteral("Receiptno"));
            const QString tag = TagOf(lines.text(QStringLiteral("Item")));
            tagsOfReceipt[receipt].insert(tag);
            receiptsOfTag[tag].insert(receipt);
            ++linesOfTag[tag];
            if (lines.text(QStringLiteral("Paytype")) == QLatin1String("ACCOUNT")) {
                accountTags.insert(tag);
            }
            // The highest receipt number as a number. Text that does not parse counts as 0.
            highest = std::max(highest, receipt.toLongLong());
        }
        // Counts distinct payments by tag, not lines.
        m_figures.paymentsChecked = static_cast<int>(linesOfTag.size());
        for (auto receipt = tagsOfReceipt.cbegin(); receipt != tagsOfReceipt.cend(); ++receipt) {
            // One receipt number carrying lines of two different payments means the number was
            // handed out twice.
            if (receipt.value().size() > 1) {
                ++m_figures.numbersTwice;
                ADD_FAILURE() << "receipt number used twice: " << receipt.key().toStdString();
            }
        }
        for (auto tag = linesOfTag.cbegin(); tag != linesOfTag.cend(); ++tag) {
            // A whole payment has exactly its two lines under one receipt, and it was announced
            // before it was saved.
            if (tag.value() != 2 || receiptsOfTag.value(tag.key()).size() != 1 ||
                !m_ledger.paymentIntents.contains(tag.key())) {
                ++m_figures.halfRows;
                ADD_FAILURE() << "payment " << tag.key().toStdString() << " has " << tag.value()
                              << " lines";
            }
        }
        for (auto paid = m_ledger.paid.cbegin(); paid != m_ledger.paid.cend(); ++paid) {
            // A payment reported paid must have both lines, under the receipt number the helper
            // printed.
            if (linesOfTag.value(paid.key()) != 2 ||
                !receiptsOfTag.value(paid.key()).contains(paid.value())) {
                ++m_figures.rowsLost;
                ADD_FAILURE() << "receipt " << paid.value().toStdString() << " was reported paid "
                              << "but its lines are not there";
            }
        }
        // An account payment and its Tickets rows are stored together or not at all.
        QHash<QString, int> accountRows;
        // Account payments also write Tickets rows with TICKETNO "ITEM", whose GOODS text carries
        // the tag. Two rows are expected for each account payment.
        kv::SqlQuery& account =
            select(QStringLiteral("SELECT \"GOODS\" FROM \"Tickets\" WHERE \"TICKETNO\" = ?"),
                   {QStringLiteral("ITEM")});
        for (account.first(); !account.eof(); account.next()) {
            ++accountRows[TagOf(account.text(QStringLiteral("GOODS")))];
        }
        for (const QString& tag : accountTags) {
            if (accountRows.value(tag) != 2) {
                ++m_figures.halfRows;
                ADD_FAILURE() << "account payment " << tag.toStdString() << " has "
                              << accountRows.value(tag) << " Tickets rows";
            }
        }
        // The reverse check: account Tickets rows whose tag has no ACCOUNT lines in
        // Itemtransactions.
        for (auto rows = accountRows.cbegin(); rows != accountRows.cend(); ++rows) {
            if (!accountTags.contains(rows.key())) {
                ++m_figures.halfRows;
                ADD_FAILURE() << "account Tickets rows without their payment: "
                              << rows.key().toStdString();
            }
        }
        return highest;
    }

    void checkReceiptSetting(qlonglong highestStored, bool killed)
    {
        // CurrentReceiptNo is read from the settings file shared with the helper, with 1 when it
        // is absent. It is the next number to hand out.
        const qlonglong next = m_settings.read(kv::SettingsKey, QStringLiteral("CurrentReceiptNo"))
                                   .value_or(QStringLiteral("1"))
                                   .toLongLong();
        // Ahead of every stored receipt is the normal state, e.g. highest stored 5 and setting 6.
        if (next > highestStored) {
            return;
        }
        // Killed between a commit and noting its number (a delayed kill can land there in
        // any run that has a fault, even one that looks finished, and runs in a row can
        // leave it further behind): the next payment skips the used numbers, and a run
        // without a fault must leave the setting ahead again.
        if (killed) {
            ++m_figures.receiptSettingOneBehindAfterKill;
            return;
        }
        ++m_figures.receiptSettingBehind;
        ADD_FAILURE() << "receipt number setting " << next << " is behind the stored "
                      << highestStored;
    }

    // Each added row has its one audit event and each such event its row: a
    // change and its event are committed together or not at all.
    void checkAuditTrail()
    {
        // For each table, a FULL JOIN matches rows by serial against their insert events (BEFORE
        // empty), keyed on the serial inside AFTER. It counts rows with no event, events with no
        // row, and serials with more than one event.
        for (const char* table : {"Tickets", "Itemtransactions"}) {
            kv::SqlQuery& unmatched =
                select(QStringLiteral(
                           "SELECT count(*) AS n FROM %1 r FULL JOIN (SELECT (\"AFTER\"::jsonb ->> "
                           "'serial')::int AS s, count(*) AS c FROM \"AuditEvents\" WHERE "
                           "\"TABLENAME\" = ? AND \"BEFORE\" = '' GROUP BY 1) e ON e.s = r.serial "
                           "WHERE r.serial IS NULL OR e.s IS NULL OR e.c <> 1")
                           .arg(kv::QuoteIdentifier(QLatin1String(table))),
                       {QLatin1String(table)});
            const int n = unmatched.value(QStringLiteral("n")).toInt();
            if (n != 0) {
                m_figures.rowsWithoutTheirEvent += n;
                ADD_FAILURE() << n << " rows of " << table << " without their one event";
            }
        }
        // The audit chain as a whole must also verify after every run.
        const kv::AuditVerification chain = kv::VerifyAuditChain(db());
        EXPECT_TRUE(chain.intact) << chain.problem.toStdString();
    }

    // A killed helper's session may still be committing (or rolling back) on
    // the server; the checks read the tables in several statements, so they
    // wait until it is done rather than see it commit between two of them.
    void waitForKilledSessions()
    {
        // Polls for up to 15 s until no other client session on this database is still active.
        const bool settled = kvtest::waitUntil(
            [this] {
                return select(QStringLiteral(
                                  "SELECT count(*) AS n FROM pg_catalog.pg_stat_activity WHERE "
                                  "datname = current_database() AND pid <> pg_backend_pid() AND "
                                  "backend_type = 'client backend' AND state <> 'idle'"))
                           .value(QStringLiteral("n"))
                           .toInt() == 0;
            },
            15000);
        EXPECT_TRUE(settled) << "a helper's session is still busy on the server";
    }

    void runAndCheck(const HelperRun& run)
    {
        // Runs are numbered 1, 2, 3… from the count so far.
        const bool killed = runHelper(run, m_figures.runs + 1);
        waitForKilledSessions();
        checkTickets();
        // Any faulted run counts as possibly killed here, because a delayed kill can land after
        // the helper looked finished.
        checkReceiptSetting(checkPayments(), killed || !run.fault.isEmpty());
        checkAuditTrail();
    }

    SettingsFile m_settings;
    QTemporaryDir m_pdf;
    Ledger m_ledger;
    Figures m_figures;
    std::unique_ptr<kv::SqlQuery> m_check;
};

// The same runs every time unless asked: KELVAMORAN_KILL_SEED names a seed,
// or "random" draws a new one. Nothing when the variable holds neither.
std::optional<quint32> KillSeed()
{
    // Used when the variable is empty, so plain runs are repeatable.
    constexpr quint32 fixedSeed = 20240317;
    const QString asked = qEnvironmentVariable("KELVAMORAN_KILL_SEED").trimmed();
    if (asked.isEmpty()) {
        return fixedSeed;
    }
    if (asked.compare(QLatin1String("random"), Qt::CaseInsensitive) == 0) {
        return QRandomGenerator::global()->generate();
    }
    bool ok = false;
    const quint32 seed = asked.toUInt(&ok);
    // Text that is neither "random" nor an unsigned number gives nothing, and the test then stops
    // at its assertion.
    return ok ? std::optional<quint32>(seed) : std::nullopt;
}

TEST_F(KillDuringSave, NothingReportedIsLostAndNothingIsHalfWritten)
{
    const std::optional<quint32> seed = KillSeed();
    ASSERT_TRUE(seed.has_value()) << "KELVAMORAN_KILL_SEED is neither a number nor \"random\"";
    std::cout << "kill test seed " << *seed << " (KELVAMORAN_KILL_SEED=" << *seed << " repeats it)"
              << std::endl;
    QRandomGenerator random(*seed);

    // A first run with no fault, so later runs start from stored tickets and receipts.
    std::vector<HelperRun> runs{{QString(), QStringLiteral("TATC")}};
    // Every point, in the first operation of its kind and in a later one.
    for (const QString& point : TicketPoints + PaymentPoints) {
        // "CTAT" puts the first ticket and the first payment at pass 1. "TATA" below holds two of
        // each, for pass 2. Both must kill.
        runs.push_back({point + QStringLiteral(":1"), QStringLiteral("CTAT"), true});
        runs.push_back({point + QStringLiteral(":2"), QStringLiteral("TATA"), true});
    }
    // While the ticket or the receipt is being printed.
    for (const int delay : {300, 1500, 5000, 15000}) {
        for (const char* point : {"ticket.before-print", "payment.before-print"}) {
            // Delayed kills while printing are not marked mustDie. They pass whether the kill
            // lands during the save or after it.
            runs.push_back({QStringLiteral("%1:1:%2").arg(QLatin1String(point)).arg(delay),
                            QStringLiteral("TATA")});
        }
    }
    // Anywhere: a random point, pass and delay over a random mix of work.
    const QStringList allPoints = TicketPoints + PaymentPoints;
    for (int i = 0; i < 12; ++i) {
        QString operations;
        for (int n = 0; n < 4; ++n) {
            // Four random letters from T, C and A.
            operations += QLatin1Char("TCA"[random.bounded(3)]);
        }
        const QString point = allPoints.at(random.bounded(allPoints.size()));
        // Half the random runs kill at once. The rest wait 0 to 29999 ms.
        const int delay = random.bounded(2) == 0 ? 0 : random.bounded(30000);
        // Pass 1 to 3, as bounded's upper end is exclusive. A run may hold fewer operations of
        // that kind, and then it finishes unkilled.
        runs.push_back({QStringLiteral("%1:%2:%3").arg(point).arg(random.bounded(1, 4)).arg(delay),
                        operations});
    }
    // Started again with nothing wrong, everything goes on from where it stands.
    runs.push_back({QString(), QStringLiteral("TCTA")});

    for (const HelperRun& run : runs) {
        SCOPED_TRACE((run.fault + QLatin1Char(' ') + run.operations).toStdString());
        runAndCheck(run);
    }
    // Every listed point must have killed at least one helper.
    EXPECT_GE(m_figures.pointsHit.size(), TicketPoints.size() + PaymentPoints.size());
    // Each reported ticket and receipt went through a real print first.
    const qsizetype printed =
        QDir(m_pdf.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size();
    // One PDF per reported ticket and receipt at least. Killed runs may have printed more.
    EXPECT_GE(printed, m_ledger.ticketsStored.size() + m_ledger.paid.size());
    EXPECT_GT(m_ledger.ticketsStored.size(), 0);
    EXPECT_GT(m_ledger.paid.size(), 0);

    std::cout << "kill test: runs " << m_figures.runs << ", killed " << m_figures.killed
              << ", points injected " << m_figures.pointsHit.size() << " of " << allPoints.size()
              << "\n"
              << "  tickets checked " << m_figures.ticketsChecked << " ("
              << m_ledger.ticketsStored.size() << " reported stored), payments checked "
              << m_figures.paymentsChecked << " (" << m_ledger.paid.size()
              << " reported paid), PDF files printed " << printed << "\n"
              << "  rows lost: " << m_figures.rowsLost << ", half rows: " << m_figures.halfRows
              << ", numbers used twice: " << m_figures.numbersTwice
              << ", stock without its ticket: " << m_figures.stockMismatches
              << ", rows without their audit event: " << m_figures.rowsWithoutTheirEvent << "\n"
              << "  receipt number setting behind: " << m_figures.receiptSettingBehind
              << " (one behind right after a kill between commit and noting it: "
              << m_figures.receiptSettingOneBehindAfterKill << ", skipped by the next payment)"
              << std::endl;
}

} // namespace
