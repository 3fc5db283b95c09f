// The audit window as the operator uses it: its filters, the chosen event's
// row before and after, the CSV export and its entry in the main window.
#include "access/password_store.h"
#include "access/password_window.h"
#include "app/main_window.h"
#include "audit/audit_event_model.h"
#include "audit/audit_export.h"
#include "audit/audit_window.h"
#include "audit_history.h"
#include "db/audit_schema.h"
#include "db/audit_session.h"
#include "support/modal_watch.h"
#include "support/screenshots.h"
#include "support/scripted_platform.h"
#include "support/settings_file.h"
#include "support/window_input.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;

namespace {

// The records of a CSV text, each a list of its fields, read as RFC 4180 says.
std::vector<QStringList> ParseCsv(const QString& text)
{
    // records holds finished records, while record and field hold the one being read; quoted says
    // whether the reader is inside a quoted field, where commas and line ends are data.
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote stands for one literal quote, and the second quote is
            // skipped. For example, "a""b" reads as the field a"b.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            record << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            record << field;
            field.clear();
            records.push_back(record);
            record.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Text that does not end in CRLF leaves its last record unpushed, and this check flags it.
    // Empty text gives no records and passes.
    EXPECT_TRUE(field.isEmpty() && record.isEmpty()) << "the last record has no line end";
    return records;
}

// The fixture builds on AuditHistory, which supplies makeHistory, db, admin, server, databaseName,
// column and today as used below.
class AuditWindow : public kvtest::AuditHistory
{
protected:
    // The audit window opened today at noon, on the history.
    std::unique_ptr<TfmAudit> openWindow(int pageSize = 500)
    {
        // The history is built before the window opens because the window reads the trail as it is
        // constructed.
        makeHistory();
        // The scripted clock is pinned to noon today before the window exists, so the From and To
        // dates it defaults to are today.
        kvtest::TestPlatform().now = QDateTime(today(), QTime(12, 0));
        // pageSize is how many events the grid reads per fetch. The default of 500 holds the whole
        // history in one page, while the export test passes 2 to force paging.
        auto window = std::make_unique<TfmAudit>(db(), nullptr, pageSize);
        window->show();
        return window;
    }
    static QTableView& events(TfmAudit& window)
    {
        return *kvtest::ControlAs<QTableView>(window, QStringLiteral("grEvents"));
    }
    static QTableView& changes(TfmAudit& window)
    {
        return *kvtest::ControlAs<QTableView>(window, QStringLiteral("grChanges"));
    }
    // Both dates count back from today, so fromDaysAgo must be at least toDaysAgo for a non-empty
    // range. For example, setDays(w, 3, 0) covers three days ago through today.
    void setDays(TfmAudit& window, int fromDaysAgo, int toDaysAgo)
    {
        kvtest::ControlAs<QDateEdit>(window, QStringLiteral("deFrom"))
            ->setDate(today().addDays(-fromDaysAgo));
        kvtest::ControlAs<QDateEdit>(window, QStringLiteral("deTo"))
            ->setDate(today().addDays(-toDaysAgo));
    }
    // The cell of the side-by-side grid in the row of this field.
    static QModelIndex changeOf(TfmAudit& window, const QString& field, int column)
    {
        // The grid is scanned by the field name in column 0. The cell returned sits in column 1
        // for the value before and column 2 for the value after, as the tests below read it.
        const QAbstractItemModel& model = *changes(window).model();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row, 0).data().toString() == field) {
                return model.index(row, column);
            }
        }
        // A missing field is recorded as a failure, but an invalid index is returned, so the
        // caller's data() gives an empty value and the test goes on.
        ADD_FAILURE() << "no field " << field.toStdString();
        return {};
    }
};

TEST_F(AuditWindow, OpensOnTodayWithTheKindsAndOperatorsThatOccur)
{
    // Only today's events are listed at first, newest first: 5 and 4 of the five in the history.
    const auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Audit Trail"));
    EXPECT_EQ(kvtest::ControlAs<QDateEdit>(*window, QStringLiteral("deFrom"))->date(), today());
    EXPECT_EQ(kvtest::ControlAs<QDateEdit>(*window, QStringLiteral("deTo"))->date(), today());
    // The kind and operator lists hold only values that occur in the history, after their "All"
    // entry.
    EXPECT_EQ(kvtest::ComboItems(*window, QStringLiteral("cbKind")),
              (QStringList{"All kinds", AuditKind::ChangedOutside, AuditKind::TicketCancelled,
                           AuditKind::TicketStored}));
    EXPECT_EQ(kvtest::ComboItems(*window, QStringLiteral("cbOperator")),
              (QStringList{"All operators", "ann", "bob"}));
    EXPECT_EQ(kvtest::ColumnTexts(events(*window), 0), (QStringList{"5", "4"}));
    QStringList headings;
    // The headings are read from the model's horizontal header, not from the view.
    for (int column = 0; column < events(*window).model()->columnCount(); ++column) {
        headings << events(*window).model()->headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headings, (QStringList{"Event", "Time", "Workstation", "OS user", "Operator", "Kind",
                                     "Number", "Table", "Reason"}));
}

TEST_F(AuditWindow, TheGridReadsOnePageAtATimeAsItIsScrolled)
{
    // The model is driven directly with no window, at two events per page.
    makeHistory();
    const AuditEventQuery query(db());
    AuditEventModel model(query, 2);
    const auto serials = [&model] {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row) {
            shown << model.index(row, 0).data().toString();
        }
        return shown;
    };
    // The filter runs from three days ago to today, and its other three members are
    // default-constructed.
    model.setFilter({today().addDays(-3), today(), {}, {}, {}});
    EXPECT_EQ(serials(), (QStringList{"5", "4"}));
    // The first page came back full, so the model cannot yet tell whether more events exist.
    EXPECT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(serials(), (QStringList{"5", "4", "3", "2"}));
    model.fetchMore({});
    // The third fetch returns one event, fewer than the page size, and that short page is what
    // ends the list.
    EXPECT_EQ(serials(), (QStringList{"5", "4", "3", "2", "1"}));
    EXPECT_FALSE(model.canFetchMore({}));
    // A full last page: one more look finds nothing and ends the list.
    model.setFilter({today(), today(), {}, {}, {}});
    EXPECT_EQ(serials(), (QStringList{"5", "4"}));
    EXPECT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    // The empty fetch adds no rows and turns canFetchMore off.
    EXPECT_EQ(serials(), (QStringList{"5", "4"}));
    EXPECT_FALSE(model.canFetchMore({}));
}

// Each case is one set of control values: the day range, the combo texts, the typed number and the
// serials expected, newest first.
struct ControlCase
{
    const char* name;
    int fromDaysAgo;
    int toDaysAgo;
    const char* kind;
    const char* operatorName;
    const char* number;
    QStringList events;
};

TEST_F(AuditWindow, ShowListsTheEventsTheControlsAskFor)
{
    const auto window = openWindow();
    // The history puts events 5 and 4 today, 3 and 2 yesterday, nothing two days ago and 1 three
    // days ago. The padded " 000002 " still finds ticket 000002, so the number is matched after
    // trimming.
    const std::vector<ControlCase> cases = {
        {"every day", 3, 0, "All kinds", "All operators", "", {"5", "4", "3", "2", "1"}},
        {"yesterday", 1, 1, "All kinds", "All operators", "", {"3", "2"}},
        {"one kind", 3, 0, "ticket stored", "All operators", "", {"5", "2", "1"}},
        {"one operator", 3, 0, "All kinds", "ann", "", {"5", "1"}},
        {"one ticket", 3, 0, "All kinds", "All operators", " 000002 ", {"4", "2"}},
        {"all three", 3, 0, "ticket stored", "bob", "000002", {"2"}},
        {"nothing found", 2, 2, "All kinds", "All operators", "", {}},
    };
    // Every case sets all four controls, so the result does not depend on what the previous case
    // left behind.
    for (const ControlCase& controls : cases) {
        SCOPED_TRACE(controls.name);
        setDays(*window, controls.fromDaysAgo, controls.toDaysAgo);
        kvtest::PickInCombo(*kvtest::ControlAs<QComboBox>(*window, QStringLiteral("cbKind")),
                            QLatin1String(controls.kind));
        kvtest::PickInCombo(*kvtest::ControlAs<QComboBox>(*window, QStringLiteral("cbOperator")),
                            QLatin1String(controls.operatorName));
        kvtest::RetypeInto(kvtest::Control(*window, QStringLiteral("edNumber")),
                           QLatin1String(controls.number));
        // The grid changes only when Show is clicked, not when a control is edited.
        kvtest::ClickButton(*window, QStringLiteral("Show"));
        EXPECT_EQ(kvtest::ColumnTexts(events(*window), 0), controls.events);
        // With no events, the side-by-side grid and the summary label must also be empty rather
        // than keep the last choice.
        if (controls.events.isEmpty()) {
            EXPECT_EQ(changes(*window).model()->rowCount(), 0);
            EXPECT_EQ(kvtest::ControlAs<QLabel>(*window, QStringLiteral("laSelected"))->text(),
                      QStringLiteral("No event chosen"));
        }
    }
    // No platform text may appear in any case, so an empty result is not reported as an error.
    EXPECT_TRUE(kvtest::TestPlatform().texts().isEmpty())
        << kvtest::TestPlatform().texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AuditWindow, ACancelledTicketShowsItsWholeRowBeforeAndNothingAfter)
{
    const auto window = openWindow();
    setDays(*window, 3, 0);
    kvtest::PickInCombo(*kvtest::ControlAs<QComboBox>(*window, QStringLiteral("cbKind")),
                        AuditKind::TicketCancelled);
    kvtest::ClickButton(*window, QStringLiteral("Show"));
    // ASSERT stops here, so the column checks below can rely on the single row being event 3.
    ASSERT_EQ(kvtest::ColumnTexts(events(*window), 0), QStringList{"3"});
    // Event 3 was stored at the last second of yesterday.
    const QString yesterday = today().addDays(-1).toString(Qt::ISODate);
    // The workstation and OS user come from LocalAuditIdentity, the same identity the history
    // recorded. The reason is empty.
    const QStringList row = {"3",
                             yesterday + QStringLiteral(" 23:59:59"),
                             LocalAuditIdentity().workstation,
                             LocalAuditIdentity().osUser,
                             "bob",
                             "ticket cancelled",
                             "000001",
                             "Tickets",
                             ""};
    for (int column = 0; column < row.size(); ++column) {
        // The column index is streamed so that a failure names the column that differs.
        EXPECT_EQ(kvtest::ColumnTexts(events(*window), column), QStringList{row[column]}) << column;
    }
    // Every column of the deleted row, as it was stored.
    QStringList stored =
        column(QStringLiteral("SELECT jsonb_object_keys(\"BEFORE\"::jsonb) FROM \"AuditEvents\" "
                              "WHERE serial = 3"));
    // Both lists are sorted, because the grid's row order need not match the key order.
    std::sort(stored.begin(), stored.end());
    // Requiring at least 20 keys stops two short or empty lists from matching trivially.
    ASSERT_GE(stored.size(), 20);
    QStringList fields = kvtest::ColumnTexts(changes(*window), 0);
    std::sort(fields.begin(), fields.end());
    EXPECT_EQ(fields, stored);
    // For a deletion each field shows its stored value before and nothing after. It is not bold,
    // since there is no after value to differ from.
    for (const auto& [field, value] :
         {std::pair{"TICKETNO", "000001"}, std::pair{"REGO", "ABC123"},
          std::pair{"SECONDWGT", "32000"}, std::pair{"CLIENTNAME", "Acme Waste"}}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(changeOf(*window, QLatin1String(field), 1).data().toString(),
                  QLatin1String(value));
        EXPECT_EQ(changeOf(*window, QLatin1String(field), 2).data().toString(), QString());
        EXPECT_FALSE(
            changeOf(*window, QLatin1String(field), 1).data(Qt::FontRole).value<QFont>().bold());
    }
    const QStringList after = kvtest::ColumnTexts(changes(*window), 2);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(),
                            [](const QString& text) { return text.isEmpty(); }));

    // The summary label and the chosen combo text must be visible, along with the fixed labels and
    // buttons.
    const QStringList shown = kvtest::VisibleTexts(*window);
    for (const QString& text :
         {QStringLiteral("Audit Trail"), QStringLiteral("Event 3: ticket cancelled 000001"),
          QStringLiteral("ticket cancelled"), QStringLiteral("All operators"),
          QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Show"),
          QStringLiteral("Export CSV")}) {
        EXPECT_TRUE(shown.contains(text))
            << text.toStdString() << " not in " << shown.join(QLatin1String(" | ")).toStdString();
    }
    kvtest::saveScreenshot(*window, QStringLiteral("audit-window-cancelled-ticket"));
}

TEST_F(AuditWindow, AChangedRowMarksTheFieldsThatChanged)
{
    const auto window = openWindow();
    // Picking the row selects event 4, the ticket 000002 changed outside, which fills the label
    // and the side-by-side grid.
    ASSERT_TRUE(kvtest::PickRow(events(*window), QStringLiteral("4")));
    EXPECT_EQ(kvtest::ControlAs<QLabel>(*window, QStringLiteral("laSelected"))->text(),
              QStringLiteral("Event 4: %1 000002").arg(AuditKind::ChangedOutside));
    // REGO went from ABC123 to XYZ789, so its after cell is bold, while the unchanged TICKETNO is
    // not.
    EXPECT_EQ(changeOf(*window, QStringLiteral("REGO"), 1).data().toString(),
              QStringLiteral("ABC123"));
    EXPECT_EQ(changeOf(*window, QStringLiteral("REGO"), 2).data().toString(),
              QStringLiteral("XYZ789"));
    EXPECT_TRUE(
        changeOf(*window, QStringLiteral("REGO"), 2).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(
        changeOf(*window, QStringLiteral("TICKETNO"), 2).data(Qt::FontRole).value<QFont>().bold());
    // The field-name column is bold only for changed fields, and exactly one field, REGO,
    // qualifies.
    QStringList marked;
    const QAbstractItemModel& model = *changes(*window).model();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data(Qt::FontRole).value<QFont>().bold()) {
            marked << model.index(row, 0).data().toString();
        }
    }
    EXPECT_EQ(marked, QStringList{"REGO"});
}

TEST_F(AuditWindow, ExportWritesEveryEventShownNotOnlyThoseReadSoFar)
{
    // With two events per page, Show reads only events 5 and 4 into the grid, yet the export must
    // write all five.
    const auto window = openWindow(2);
    setDays(*window, 3, 0);
    kvtest::ClickButton(*window, QStringLiteral("Show"));
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("trail.csv"));
    // The queued path answers the next save dialog.
    kvtest::TestPlatform().queueFile(path);
    kvtest::ClickButton(*window, QStringLiteral("Export CSV"));
    ASSERT_EQ(kvtest::TestPlatform().fileChoices().size(), 1u);
    // The proposed name joins the From and To dates as yyyyMMdd, from first.
    EXPECT_EQ(kvtest::TestPlatform().fileChoices()[0].question.proposedName,
              QStringLiteral("audit-trail-%1-%2.csv")
                  .arg(today().addDays(-3).toString(QStringLiteral("yyyyMMdd")),
                       today().toString(QStringLiteral("yyyyMMdd"))));
    EXPECT_EQ(kvtest::TestPlatform().textsOf(QStringLiteral("message")),
              QStringList{QStringLiteral("5 events exported to %1").arg(path)});

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is read as UTF-8.
    const std::vector<QStringList> records = ParseCsv(QString::fromUtf8(file.readAll()));
    // A heading record plus one record per event gives six.
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0], (QStringList{"Event", "Time", "Workstation", "OS user", "Operator",
                                       "Kind", "Number", "Table", "Reason", "Before", "After"}));
    // One page of 100 returns all five events in the order the export writes them, newest first.
    const std::vector<AuditEventRow> expected =
        AuditEventQuery(db()).page({today().addDays(-3), today(), {}, {}, {}}, 100);
    ASSERT_EQ(expected.size(), 5u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const AuditEventRow& event = expected[i];
        // Each record carries the grid's nine columns plus the Before and After JSON.
        EXPECT_EQ(records[i + 1],
                  (QStringList{QString::number(event.serial), event.time, event.workstation,
                               event.osUser, event.operatorName, event.kind, event.number,
                               event.table, event.reason, event.before, event.after}));
    }
    // The JSON of the rows, commas and quotes included, comes back whole.
    EXPECT_TRUE(records[3][9].contains(QStringLiteral("\"REGO\": \"ABC123\"")));
    EXPECT_TRUE(records[3][10].isEmpty());

    // Read a page at a time, the export writes the same bytes.
    const QString paged = folder.filePath(QStringLiteral("paged.csv"));
    // The export is called directly with a page size of 1. It returns the count written and must
    // produce the same bytes as the window's export.
    EXPECT_EQ(ExportAuditEvents(AuditEventQuery(db()), {today().addDays(-3), today(), {}, {}, {}},
                                paged, 1),
              5);
    QFile pagedFile(paged);
    ASSERT_TRUE(pagedFile.open(QIODevice::ReadOnly));
    // The first file was already read to its end, so it is rewound before comparing.
    file.seek(0);
    EXPECT_EQ(pagedFile.readAll(), file.readAll());
}

// Each case describes one export attempt: whether a file already exists, whether its folder
// exists, the answer given to "Replace it?" and whether the export should be written.
struct ExportCase
{
    const char* name;
    bool existing;               // a file is there before
    bool missingFolder;          // the chosen folder does not exist
    // nullopt means no answer is queued, because no replace question is expected.
    std::optional<bool> replace; // the answer to "Replace it?"
    bool written;
};

TEST_F(AuditWindow, AnExportThatCannotBeWrittenSaysSoAndLeavesNoFile)
{
    // The window stays on today, so a written export holds two events.
    const auto window = openWindow();
    const std::vector<ExportCase> cases = {
        {"a folder that is not there", false, true, std::nullopt, false},
        {"an existing file kept", true, false, false, false},
        {"an existing file replaced", true, false, true, true},
    };
    for (const ExportCase& exportCase : cases) {
        SCOPED_TRACE(exportCase.name);
        // Each case gets a fresh scripted platform, so queued answers and messages do not carry
        // over.
        const kvtest::ScopedPlatform platform;
        const QTemporaryDir folder;
        const QString path =
            folder.filePath(exportCase.missingFolder ? QStringLiteral("gone/trail.csv")
                                                     : QStringLiteral("trail.csv"));
        if (exportCase.existing) {
            QFile before(path);
            ASSERT_TRUE(before.open(QIODevice::WriteOnly));
            // The known content shows whether a declined replace left the file alone.
            before.write("kept\n");
        }
        platform->queueFile(path);
        // An answer is queued only where the replace question is expected.
        if (exportCase.replace) {
            platform->queueAnswer(*exportCase.replace);
        }
        kvtest::ClickButton(*window, QStringLiteral("Export CSV"));
        const QStringList messages = platform->textsOf(QStringLiteral("message"));
        QFile after(path);
        if (exportCase.written) {
            EXPECT_EQ(messages, QStringList{QStringLiteral("2 events exported to %1").arg(path)});
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_TRUE(after.readAll().startsWith("Event,Time,"));
        } else if (exportCase.missingFolder) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The report could not be saved as")))
                << messages[0].toStdString();
            EXPECT_FALSE(messages[0].contains(QStringLiteral("exported")));
            EXPECT_FALSE(QFile::exists(path));
        } else {
            EXPECT_TRUE(messages.isEmpty());
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_EQ(after.readAll(), "kept\n");
        }
    }
}

// A workstation's role may add events but not read them: the window says the
// server's refusal instead of showing an empty trail as if nothing happened.
TEST_F(AuditWindow, ARoleThatMayNotReadTheEventsIsToldSo)
{
    makeHistory();
    // The pid in the role name keeps concurrent test runs from sharing a role, and any leftover
    // role is dropped first.
    const QString role = QStringLiteral("kvdeskview_%1").arg(QCoreApplication::applicationPid());
    admin().execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    admin().execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'Desk4free'").arg(role));
    // Every table is granted first, then AuditEvents alone is revoked, so only the trail query is
    // refused.
    db().execute(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(role));
    db().execute(QStringLiteral("REVOKE ALL ON \"AuditEvents\" FROM %1").arg(role));
    {
        ConnectionParameters parameters = server().parameters(databaseName());
        parameters.userName = role;
        parameters.password = QStringLiteral("Desk4free");
        Database desk(QStringLiteral("deskview"));
        desk.open(parameters);
        // The window is never shown, because the refusal is reported while the constructor reads
        // the trail.
        TfmAudit window(desk, nullptr);
        const QStringList messages = kvtest::TestPlatform().textsOf(QStringLiteral("message"));
        ASSERT_EQ(messages.size(), 1);
        // The server's error text is passed through to the message.
        EXPECT_TRUE(messages[0].contains(QStringLiteral("permission denied")))
            << messages[0].toStdString();
        EXPECT_EQ(events(window).model()->rowCount(), 0);
    }
    // PostgreSQL refuses DROP ROLE while the role still holds granted privileges, so DROP OWNED BY
    // clears them first.
    db().execute(QStringLiteral("DROP OWNED BY %1").arg(role));
    admin().execute(QStringLiteral("DROP ROLE %1").arg(role));
}

TEST_F(AuditWindow, TheMainWindowsEntryOpensItModallyForTheSupervisorPassword)
{
    makeHistory();
    // Without sign-in the supervisor password keeps the trail.
    const kvtest::SettingsFile settings;
    // Storing the supervisor password under the test's settings file means the sign-in check uses
    // sup1.
    ASSERT_TRUE(StorePassword(QStringLiteral("Supervisor"), QStringLiteral("sup1")));
    TfmMain main;
    main.database().open(server().parameters(databaseName()));
    // The menu action is found by its object name.
    QAction* entry = main.action(QStringLiteral("AuditTrail1"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("Audit Trail"));
    // Cancel is tried first, then the right password, on the same main window.
    for (const bool rightPassword : {false, true}) {
        SCOPED_TRACE(rightPassword ? "the right password" : "Cancel at the password");
        QString title;
        QStringList listed;
        // The modal dialogs block inside trigger(), so their handling is registered beforehand and
        // runs when each dialog opens.
        kvtest::OnNextModalOf<TfmPassword>([&](TfmPassword& window) {
            if (!rightPassword) {
                // Cancel opens no audit window, so title and listed stay empty.
                kvtest::ClickButton(window, QStringLiteral("xpButton51"));
                return;
            }
            // The audit handler is registered before OK is clicked, because that click opens the
            // audit window modally.
            kvtest::OnNextModalOf<TfmAudit>([&](TfmAudit& audit) {
                title = audit.windowTitle();
                listed = kvtest::ColumnTexts(events(audit), 0);
                // Rejecting ends the modal loop, so OK's handler and then trigger() can return.
                audit.reject();
            });
            QTest::keyClicks(window.findChild<QLineEdit*>(QStringLiteral("mePassword")),
                             QStringLiteral("sup1"));
            kvtest::ClickButton(window, QStringLiteral("xpButton50"));
        });
        entry->trigger();
        EXPECT_EQ(title, rightPassword ? QStringLiteral("Audit Trail") : QString());
        EXPECT_EQ(listed, rightPassword ? (QStringList{"5", "4"}) : QStringList());
    }
}

} // namespace
