// Vehicles on site and the ticket list, used the way an operator does:
// clicks, typing in the search box, Enter, column titles.
#include "app/main_window.h"
#include "config/settings.h"
#include "core/errors.h"
#include "db/database.h"
#include "db/sql_query.h"
#include "registers/register_fixture.h"
#include "support/modal_watch.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "tickets/current_vehicles_window.h"
#include "tickets/ticket_database_window.h"
#include "tickets/ticket_list_model.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

using namespace kv;
using namespace kvtest;

namespace {

class TicketLists : public RegisterFixture
{
protected:
    void ticket(const char* number, const char* rego, const char* status, const char* custom1 = "",
                const char* goods = "GRAVEL")
    {
        seed(QStringLiteral("Tickets"),
             {"TICKETNO", "REGO", "STATUS", "CUSTOM1", "GOODS", "DATE", "TIME", "CLIENTNAME",
              "FIRSTWGT", "SECONDWGT", "NET", "TYPE"},
             {QLatin1String(number), QLatin1String(rego), QLatin1String(status),
              QLatin1String(custom1), QLatin1String(goods), "20240317", "10:15:00", "SMITH HAULAGE",
              "14200", "32000", "17800", "GROSS MASS"});
    }

    static QStringList listed(TfmCurrentVehicles& window)
    {
        auto& list = *window.findChild<QListWidget*>(QStringLiteral("lbCurrentVehicles"));
        QStringList regos;
        for (int row = 0; row < list.count(); ++row) {
            regos.append(list.item(row)->text());
        }
        return regos;
    }

    static void activate(QWidget& window)
    {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    static QTableView& grid(QWidget& window)
    {
        return *window.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    }

    // The grid's rows as the texts of the named columns, joined by "|".
    static QStringList rows(QTableView& view, const QStringList& columns)
    {
        const QAbstractItemModel& model = *view.model();
        QStringList result;
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList fields;
            for (const QString& name : columns) {
                fields.append(model.index(row, column(view, name)).data().toString());
            }
            result.append(fields.join(QLatin1Char('|')));
        }
        return result;
    }

    // The grid column titled title; -1 when no column has that title.
    static int column(QTableView& view, const QString& title)
    {
        const QAbstractItemModel& model = *view.model();
        for (int c = 0; c < model.columnCount(); ++c) {
            if (model.headerData(c, Qt::Horizontal).toString() == title) {
                return c;
            }
        }
        return -1;
    }

    static QStringList shownTitles(QTableView& view)
    {
        QStringList titles;
        for (int c = 0; c < view.model()->columnCount(); ++c) {
            if (!view.isColumnHidden(c)) {
                titles.append(view.model()->headerData(c, Qt::Horizontal).toString());
            }
        }
        return titles;
    }
};

} // namespace

TEST_F(TicketLists, VehiclesOnSiteListsEveryOpenTicketInNumberOrder)
{
    ticket("000125", "ABC123", "I");
    ticket("000121", "XYZ9", "C");
    ticket("000120", "ABC123", "I");
    ticket("000122", "TRK7", "I");
    ticket("000123", "TARE1", "");

    TfmCurrentVehicles window(db(), nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Current Vehicles"));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Listed at creation, a vehicle with two open tickets twice.
    EXPECT_EQ(listed(window), QStringList({"ABC123", "TRK7", "ABC123"}));

    int activations = 0;
    QObject::connect(&window, &TfmCurrentVehicles::activated, &window,
                     [&activations] { ++activations; });
    activate(window);
    EXPECT_EQ(activations, 1);
    auto& list = *window.findChild<QListWidget*>(QStringLiteral("lbCurrentVehicles"));
    EXPECT_EQ(list.visualItemRect(list.item(0)).height(), 24);
    EXPECT_GT(list.font().pixelSize(), QApplication::font().pointSize());
    saveScreenshot(window, QStringLiteral("current_vehicles"));

    // Completing one ticket and opening another shows at the next activation.
    db().execute(
        QStringLiteral("UPDATE \"Tickets\" SET \"STATUS\" = 'C' WHERE \"TICKETNO\" = '000120'"));
    ticket("000126", "NEW5", "I");
    QWidget other;
    activate(other);
    activate(window);
    EXPECT_EQ(activations, 2);
    EXPECT_EQ(listed(window), QStringList({"TRK7", "ABC123", "NEW5"}));
}

TEST_F(TicketLists, EmptyVehiclesListClosesWithItsCloseButton)
{
    ticket("000001", "DONE1", "C");
    TfmCurrentVehicles window(db(), nullptr);
    EXPECT_TRUE(listed(window).isEmpty());
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    EXPECT_EQ(window.exec(), QDialog::Rejected);
}

TEST_F(TicketLists, ClickingAVehicleHidesTheWindowHandsOverTheRegoAndCloses)
{
    ticket("000120", "ABC123", "I");
    ticket("000122", "TRK7", "I");
    TfmCurrentVehicles window(db(), nullptr);
    QString chosen;
    bool visibleWhenChosen = true;
    QObject::connect(&window, &TfmCurrentVehicles::vehicleChosen, &window,
                     [&](const QString& rego) {
                         chosen = rego;
                         visibleWhenChosen = window.isVisible();
                     });
    QTimer::singleShot(0, &window, [&window] {
        auto& list = *window.findChild<QListWidget*>(QStringLiteral("lbCurrentVehicles"));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualItemRect(list.item(1)).center());
    });
    EXPECT_EQ(window.exec(), QDialog::Accepted);
    EXPECT_EQ(chosen, QStringLiteral("TRK7"));
    EXPECT_FALSE(visibleWhenChosen);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(TicketLists, TicketListShowsEveryTicketInNumberOrderWithCustomTitles)
{
    Settings.CustomLabel[1] = QStringLiteral("Order No");
    Settings.CustomLabel[4] = QStringLiteral("Site");
    ticket("000003", "ABC123", "C", "PO-3");
    ticket("000001", "TRK7", "I", "PO-1");
    ticket("000002", "abc999", "C", "PO-2", "SAND");

    TfmTicketDatabase window(db(), QStringLiteral("Tickets"), nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ticket Database"));
    EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMaximized));
    activate(window);
    QTableView& view = grid(window);
    EXPECT_EQ(rows(view, {"TICKETNO", "REGO", "Order No"}),
              QStringList({"000001|TRK7|PO-1", "000002|abc999|PO-2", "000003|ABC123|PO-3"}));
    const QStringList titles = shownTitles(view);
    EXPECT_TRUE(titles.contains(QStringLiteral("Order No")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Site")));
    for (const char* hidden : {"CUSTOM2", "CUSTOM3", "CUSTOM5", "CUSTOM6", "serial"}) {
        EXPECT_FALSE(titles.contains(QLatin1String(hidden))) << hidden;
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("TICKETNO")));
    EXPECT_TRUE(titles.contains(QStringLiteral("NUMNET")));
    saveScreenshot(window, QStringLiteral("ticket_list"));

    // Rows stored meanwhile show at the next activation.
    ticket("000004", "LATE1", "I");
    QWidget other;
    activate(other);
    activate(window);
    EXPECT_EQ(view.model()->rowCount(), 4);
}

TEST_F(TicketLists, TicketListCannotEditStoredTickets)
{
    ticket("000001", "TRK7", "C");
    TfmTicketDatabase window(db(), QStringLiteral("Tickets"), nullptr);
    activate(window);
    QTableView& view = grid(window);
    const QModelIndex cell = view.model()->index(0, column(view, QStringLiteral("REGO")));
    view.setCurrentIndex(cell);
    view.setFocus();
    // The ways a grid would start an edit: double click, F2, typing over the cell.
    const QRect area = view.visualRect(cell);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, area.center());
    QTest::keyClick(&view, Qt::Key_F2);
    QTest::keyClicks(&view, QStringLiteral("HACKED"));
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_FALSE(view.model()->flags(cell).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(view.model()->setData(cell, QStringLiteral("HACKED")));
    EXPECT_EQ(view.model()->index(0, column(view, QStringLiteral("REGO"))).data().toString(),
              QStringLiteral("TRK7"));
    EXPECT_EQ(stored(QStringLiteral("Tickets"), {"REGO"}), QStringList({"TRK7"}));
}

TEST_F(TicketLists, TicketListSortsByAClickedTitleAndSearchesAsTyped)
{
    ticket("000001", "TRK7", "I");
    ticket("000002", "abc999", "C", "", "SAND");
    ticket("000003", "ABC123", "C");
    TfmTicketDatabase window(db(), QStringLiteral("Tickets"), nullptr);
    activate(window);
    QTableView& view = grid(window);
    QHeaderView& header = *view.horizontalHeader();
    const int rego = column(view, QStringLiteral("REGO"));
    const auto clickTitle = [&header](int section) {
        QTest::mouseClick(
            header.viewport(), Qt::LeftButton, {},
            QPoint(header.sectionViewportPosition(section) + header.sectionSize(section) / 2,
                   header.height() / 2));
    };
    clickTitle(rego);
    const QStringList ascending = rows(view, {"REGO"});
    clickTitle(rego);
    const QStringList descending = rows(view, {"REGO"});
    EXPECT_EQ(ascending, QStringList({"ABC123", "abc999", "TRK7"}));
    EXPECT_EQ(descending, QStringList({"TRK7", "abc999", "ABC123"}));

    // Typing narrows the list to the rows holding the text, case ignored.
    auto& search = *window.findChild<QLineEdit*>(QStringLiteral("ebSearch"));
    search.setFocus();
    QTest::keyClicks(&search, QStringLiteral("abc"));
    QTest::keyClick(&search, Qt::Key_Return);
    EXPECT_EQ(rows(view, {"REGO"}), QStringList({"abc999", "ABC123"}));
    // Any column counts; a pause in typing searches without Enter.
    search.clear();
    QTest::keyClicks(&search, QStringLiteral("sand"));
    EXPECT_TRUE(waitUntil([&] { return view.model()->rowCount() == 1; }));
    EXPECT_EQ(rows(view, {"TICKETNO"}), QStringList({"000002"}));
    search.clear();
    QTest::keyClick(&search, Qt::Key_Return);
    EXPECT_EQ(view.model()->rowCount(), 3);

    // Typed on the list, the text goes to the search box and is searched
    // there, not looked for row by row.
    view.setFocus();
    QTest::keyClicks(&view, QStringLiteral("trk"));
    EXPECT_EQ(search.text(), QStringLiteral("trk"));
    EXPECT_TRUE(search.hasFocus());
    EXPECT_TRUE(waitUntil([&] { return view.model()->rowCount() == 1; }));
    EXPECT_EQ(rows(view, {"TICKETNO"}), QStringList({"000001"}));
}

TEST_F(TicketLists, TicketListReportsALostConnectionOnceThenReadsAgain)
{
    ticket("000001", "TRK7", "I");
    TfmTicketDatabase window(db(), QStringLiteral("Tickets"), nullptr);
    activate(window);
    EXPECT_EQ(grid(window).model()->rowCount(), 1);

    // Down: whether the loss shows before the read or during it, the read fails.
    admin().allowConnections(databaseName(), false);
    admin().terminateSessions(databaseName());
    QWidget other;
    activate(other);
    activate(window);
    const QStringList messages = m_presenter->textsOf(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Cannot reach the database server")))
        << messages.first().toStdString();
    // The activation that follows the message does not read again.
    activate(other);
    activate(window);
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("message")).size(), 1);
    // Once the server is back, the next one reads again, on a connection opened anew.
    admin().allowConnections(databaseName(), true);
    activate(other);
    activate(window);
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("message")).size(), 1);
    EXPECT_EQ(grid(window).model()->rowCount(), 1);
}

TEST_F(TicketLists, ItemsListsTransactionsByDateThenTime)
{
    const QStringList columns = {"Date", "Time", "Item", "Price"};
    seed(QStringLiteral("Itemtransactions"), columns, {"20240318", "09:00:00", "Pie", "4.50"});
    seed(QStringLiteral("Itemtransactions"), columns, {"20240317", "16:30:00", "Tea", "3.00"});
    seed(QStringLiteral("Itemtransactions"), columns, {"20240317", "08:05:00", "Coffee", "4.00"});
    TfmTicketDatabase window(db(), QStringLiteral("Items"), nullptr);
    activate(window);
    EXPECT_EQ(rows(grid(window), {"Date", "Time", "Item"}),
              QStringList(
                  {"20240317|08:05:00|Coffee", "20240317|16:30:00|Tea", "20240318|09:00:00|Pie"}));
    EXPECT_FALSE(shownTitles(grid(window)).contains(QStringLiteral("serial")));
}

TEST_F(TicketLists, DatabasesMenuOpensTheListForEachTable)
{
    ticket("000001", "TRK7", "I");
    seed(QStringLiteral("Itemtransactions"), {"Date", "Time", "Item"},
         {"20240317", "08:05:00", "Coffee"});
    TfmMain main;
    main.database().open(server().parameters(databaseName()));
    struct Entry
    {
        const char* action;
        const char* firstCell;
    };
    for (const Entry& entry : {Entry{"ickets1", "000001"}, Entry{"Items1", "20240317"}}) {
        SCOPED_TRACE(entry.action);
        QAction* action = main.action(QLatin1String(entry.action));
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        QString title;
        QString firstCell;
        bool maximised = false;
        const auto browser = WhenModal<QDialog>([&](QDialog& modal) {
            title = modal.windowTitle();
            maximised = modal.windowState().testFlag(Qt::WindowMaximized);
            EXPECT_TRUE(waitUntil([&] { return grid(modal).model()->rowCount() > 0; }));
            firstCell = grid(modal).model()->index(0, 0).data().toString();
            modal.close();
        });
        action->trigger();
        EXPECT_EQ(title, QStringLiteral("Ticket Database"));
        EXPECT_TRUE(maximised);
        EXPECT_EQ(firstCell, QLatin1String(entry.firstCell));
        EXPECT_TRUE(main.findChildren<QDialog*>().isEmpty());
    }
}

TEST_F(TicketLists, ListModelPagesSearchesLiterallyAndSortsNumbersAsNumbers)
{
    // Enough rows for three pages.
    db().execute(
        QStringLiteral("INSERT INTO \"Tickets\" (\"TICKETNO\", \"REGO\", \"NUMNET\", \"CUSTOM1\") "
                       "SELECT lpad(n::text, 6, '0'), 'R' || n, (n * 7) % 1000, "
                       "CASE WHEN n = 17 THEN '50% off' WHEN n = 18 THEN '500 kg' "
                       "WHEN n = 19 THEN 'a_b' ELSE 'axb' END FROM generate_series(1, 450) AS n"));
    TicketListModel list(db());
    list.select(QStringLiteral("Tickets"), Settings);
    ASSERT_EQ(list.rowCount(), 450);
    const int number = list.columnOfField(QStringLiteral("TICKETNO"));
    for (const int row : {0, 199, 200, 449}) {
        EXPECT_EQ(list.index(row, number).data().toString(),
                  QStringLiteral("%1").arg(row + 1, 6, 10, QLatin1Char('0')));
    }

    // Wildcard characters typed by the operator are searched for as such.
    struct Search
    {
        const char* text;
        QStringList found;
    };
    for (const Search& search : {Search{"50%", {"000017"}}, Search{"a_b", {"000019"}},
                                 Search{"R45", {"000045", "000450"}}, Search{"zzz", {}}}) {
        list.setSearchText(QLatin1String(search.text));
        QStringList found;
        for (int row = 0; row < list.rowCount(); ++row) {
            found.append(list.index(row, number).data().toString());
        }
        EXPECT_EQ(found, search.found) << search.text;
    }
    list.setSearchText(QString());
    EXPECT_EQ(list.rowCount(), 450);

    // The net is a number: 7 before 14 before 700.
    const int net = list.columnOfField(QStringLiteral("NUMNET"));
    list.sort(net, Qt::AscendingOrder);
    EXPECT_EQ(list.index(0, net).data().toString(), QStringLiteral("1")); // ticket 143
    double previous = -1;
    for (int row = 0; row < list.rowCount(); ++row) {
        const double value = list.index(row, net).data().toDouble();
        ASSERT_GE(value, previous) << row;
        previous = value;
    }
    // Back to number order.
    list.sort(-1);
    EXPECT_EQ(list.index(0, number).data().toString(), QStringLiteral("000001"));

    EXPECT_THROW(list.select(QStringLiteral("Trucks"), Settings), Error);
}

// A search many rows answer shows its first page at once and reads the rest
// as the list is scrolled, in order, each match once; few matches are counted.
TEST_F(TicketLists, ASearchReadsItsMatchesAsTheListIsScrolled)
{
    db().execute(QStringLiteral(
        "INSERT INTO \"Tickets\" (\"TICKETNO\", \"REGO\", \"NUMNET\", \"CLIENTNAME\") "
        "SELECT lpad(n::text, 6, '0'), 'R' || n, n % 97, CASE WHEN n % 100 = 0 "
        "THEN 'Other' ELSE 'Acme Waste' END FROM generate_series(1, 2500) AS n"));
    TicketListModel list(db());
    list.select(QStringLiteral("Tickets"), Settings);
    list.setSearchText(QStringLiteral("acme"));
    const int number = list.columnOfField(QStringLiteral("TICKETNO"));
    EXPECT_EQ(list.rowCount(), TicketListModel::PageRows);
    EXPECT_TRUE(list.canFetchMore({}));

    // A real grid scrolled to its end asks for the rest itself.
    QTableView view;
    view.setModel(&list);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(waitUntil([&] {
        view.scrollToBottom();
        return !list.canFetchMore({});
    }));
    ASSERT_EQ(list.rowCount(), 2475);
    QStringList numbers;
    for (int row = 0; row < list.rowCount(); ++row) {
        numbers.append(list.index(row, number).data().toString());
    }
    QStringList expected;
    for (int n = 1; n <= 2500; ++n) {
        if (n % 100 != 0) {
            expected.append(QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')));
        }
    }
    EXPECT_EQ(numbers, expected);

    // Sorting while searching starts again from the first matches in the new order.
    const int net = list.columnOfField(QStringLiteral("NUMNET"));
    list.sort(net, Qt::DescendingOrder);
    EXPECT_EQ(list.rowCount(), TicketListModel::PageRows);
    EXPECT_EQ(list.index(0, net).data().toString(), QStringLiteral("96"));
    // Without the search every row is counted again.
    // A search few rows answer is counted at once, in the order asked for.
    list.setSearchText(QStringLiteral("other"));
    EXPECT_EQ(list.rowCount(), 25);
    EXPECT_FALSE(list.canFetchMore({}));
    EXPECT_EQ(list.index(0, net).data().toString(), QStringLiteral("75"));
    EXPECT_EQ(list.index(24, net).data().toString(), QStringLiteral("3"));
    list.setSearchText(QString());
    EXPECT_EQ(list.rowCount(), 2500);
    EXPECT_FALSE(list.canFetchMore({}));
}

// However a search's matches are found — walking the order when they are
// common near its top, through the index (and counted) when they are few or
// lie far down, a walk that runs short and hands over to the index, or,
// sorted by a column of few values, that column's values stepped through
// beside the index's matches in other columns — scrolling to the end shows
// every match once, in the order asked for, and so does reading them again
// from the top once the early pages were let go.
TEST_F(TicketLists, EverySearchShowsAllItsMatchesInOrderHoweverTheyAreFound)
{
    // Clients by ticket number, in order of precedence: Acme near the top of
    // number order and again at its very end, Late only far down it, Rare
    // seldom, Spread all the way through. The bay has ties, case apart, and
    // nulls. A few registrations name a client and a bay.
    db().execute(QStringLiteral(
        "INSERT INTO \"Tickets\" (\"TICKETNO\", \"REGO\", \"NUMNET\", \"CLIENTNAME\", "
        "\"CUSTOM1\") SELECT lpad(n::text, 6, '0'), CASE WHEN n % 997 = 0 THEN 'LATE BAY 3' "
        "ELSE 'R' || n END, n % 97, CASE "
        "WHEN (n <= 2000 AND n % 2 <> 0) OR n > 49700 THEN 'Acme Waste' WHEN n > 47900 THEN 'Late "
        "Haulage' "
        "WHEN n % 10007 = 0 THEN 'Rare Metals' WHEN n % 30 = 0 THEN 'Spread Civil' "
        "ELSE 'Walk In' END, CASE WHEN n % 7 = 0 THEN NULL WHEN n % 4 = 0 THEN 'Bay ' || n % 5 "
        "ELSE 'bay ' || n % 5 END FROM generate_series(1, 50000) AS n"));
    db().execute(QStringLiteral("ANALYZE \"Tickets\""));

    TicketListModel list(db());
    list.select(QStringLiteral("Tickets"), Settings);
    const int number = list.columnOfField(QStringLiteral("TICKETNO"));

    struct Search
    {
        const char* text;
        const char* sortField; // the list's own order when null
        Qt::SortOrder sortOrder;
        const char* expectedOrder;
        bool counted; // all matches known before the first page
    };
    for (const Search& search :
         {Search{"acme", nullptr, Qt::AscendingOrder, "serial", false},
          Search{"SPREAD", nullptr, Qt::AscendingOrder, "serial", false},
          Search{"spread", "NUMNET", Qt::DescendingOrder, "\"NUMNET\" DESC, serial DESC", false},
          Search{"spread", "CUSTOM1", Qt::AscendingOrder, "lower(\"CUSTOM1\"), \"CUSTOM1\", serial",
                 false},
          Search{"spread", "CUSTOM1", Qt::DescendingOrder,
                 "lower(\"CUSTOM1\") DESC NULLS FIRST, \"CUSTOM1\" DESC, serial DESC", false},
          Search{"walk", nullptr, Qt::AscendingOrder, "serial", false},
          Search{"late", nullptr, Qt::AscendingOrder, "serial", true},
          Search{"rare", nullptr, Qt::AscendingOrder, "serial", true},
          // Late's own tickets lie together far down; the registrations are
          // spread before and after them.
          Search{"late", "CLIENTNAME", Qt::DescendingOrder,
                 "lower(\"CLIENTNAME\") DESC, \"CLIENTNAME\" DESC, serial DESC", false},
          Search{"LATE", "CLIENTNAME", Qt::AscendingOrder,
                 "lower(\"CLIENTNAME\"), \"CLIENTNAME\", serial", false},
          // One bay of two spellings after the nulls and the other bays, and
          // registrations among the nulls.
          Search{"bay 3", "CUSTOM1", Qt::DescendingOrder,
                 "lower(\"CUSTOM1\") DESC NULLS FIRST, \"CUSTOM1\" DESC, serial DESC", false},
          Search{"Bay 3", "CUSTOM1", Qt::AscendingOrder, "lower(\"CUSTOM1\"), \"CUSTOM1\", serial",
                 false}}) {
        SCOPED_TRACE(QStringLiteral("%1 by %2")
                         .arg(QLatin1String(search.text), search.expectedOrder)
                         .toStdString());
        SqlQuery expectedQuery(db().connectionName(), QStringLiteral("expectedMatches"));
        expectedQuery.setSql(
            QStringLiteral("SELECT \"TICKETNO\" FROM \"Tickets\" WHERE concat_ws('|', "
                           "\"TICKETNO\", \"REGO\", \"NUMNET\", \"CLIENTNAME\", \"CUSTOM1\") "
                           "ILIKE ? ORDER BY %1")
                .arg(QLatin1String(search.expectedOrder)),
            {QStringLiteral("%%1%").arg(QLatin1String(search.text))});
        expectedQuery.open();
        std::vector<int> expected;
        for (expectedQuery.first(); !expectedQuery.eof(); expectedQuery.next()) {
            expected.push_back(expectedQuery.text(QStringLiteral("TICKETNO")).toInt());
        }
        expectedQuery.close();

        list.sort(search.sortField != nullptr ? list.columnOfField(QLatin1String(search.sortField))
                                              : -1,
                  search.sortOrder);
        list.setSearchText(QLatin1String(search.text));
        EXPECT_EQ(!list.canFetchMore({}), search.counted);
        while (list.canFetchMore({})) {
            list.fetchMore({});
        }
        ASSERT_EQ(list.rowCount(), static_cast<int>(expected.size()));
        const auto listed = [&list, number] {
            std::vector<int> numbers;
            for (int row = 0; row < list.rowCount(); ++row) {
                numbers.push_back(list.index(row, number).data().toInt());
            }
            return numbers;
        };
        EXPECT_EQ(listed(), expected);
        EXPECT_EQ(listed(), expected) << "read again from the top";
        list.setSearchText(QString());
    }
}

// A list too large to count at once shows its first page straight away; the
// count comes from another connection, and then the list reaches its last
// ticket. A new order or a search meanwhile is not undone by it.
TEST_F(TicketLists, ALargeListShowsItsFirstPageAtOnceAndIsCountedMeanwhile)
{
    db().execute(QStringLiteral("INSERT INTO \"Tickets\" (\"TICKETNO\", \"REGO\") "
                                "SELECT lpad(n::text, 6, '0'), 'R' || n FROM "
                                "generate_series(1, 1000) AS n"));
    db().execute(QStringLiteral("ANALYZE \"Tickets\""));
    TicketListModel list(db());
    list.setBackgroundCountFrom(1000);
    list.select(QStringLiteral("Tickets"), Settings);
    const int number = list.columnOfField(QStringLiteral("TICKETNO"));
    EXPECT_EQ(list.rowCount(), TicketListModel::PageRows);
    EXPECT_TRUE(list.canFetchMore({}));
    EXPECT_EQ(list.index(0, number).data().toString(), QStringLiteral("000001"));
    ASSERT_TRUE(kvtest::waitUntil([&list] { return !list.canFetchMore({}); }, 10000));
    EXPECT_EQ(list.rowCount(), 1000);
    EXPECT_EQ(list.index(999, number).data().toString(), QStringLiteral("001000"));
    EXPECT_EQ(list.index(500, number).data().toString(), QStringLiteral("000501"));

    // A title clicked while it counts shows the new order at once; the count goes on.
    list.select(QStringLiteral("Tickets"), Settings);
    list.sort(number, Qt::DescendingOrder);
    EXPECT_EQ(list.index(0, number).data().toString(), QStringLiteral("001000"));
    ASSERT_TRUE(kvtest::waitUntil([&list] { return !list.canFetchMore({}); }, 10000));
    EXPECT_EQ(list.rowCount(), 1000);
    EXPECT_EQ(list.index(999, number).data().toString(), QStringLiteral("000001"));

    list.sort(-1);
    list.select(QStringLiteral("Tickets"), Settings);
    list.setSearchText(QStringLiteral("R12"));
    kvtest::processPendingEvents();
    EXPECT_EQ(list.rowCount(), 11); // R12, R120..R129
    EXPECT_FALSE(list.canFetchMore({}));
}

// Gathering a search's matches takes more server memory for that one read;
// every other read on the program's connection keeps the server's setting.
TEST_F(TicketLists, AGatheredSearchLeavesTheConnectionsMemorySettingAsItWas)
{
    db().execute(QStringLiteral("INSERT INTO \"Tickets\" (\"TICKETNO\", \"REGO\") "
                                "SELECT lpad(n::text, 6, '0'), 'R' || n FROM "
                                "generate_series(1, 300) AS n"));
    const auto workMemory = [this] {
        SqlQuery show(db().connectionName(), QStringLiteral("showWorkMem"));
        show.setSql(QStringLiteral("SELECT current_setting('work_mem') AS setting"));
        show.open();
        return show.text(QStringLiteral("setting"));
    };
    const QString before = workMemory();
    TicketListModel list(db());
    list.select(QStringLiteral("Tickets"), Settings);
    list.setSearchText(QStringLiteral("R12"));
    EXPECT_FALSE(list.canFetchMore({}));
    EXPECT_EQ(list.rowCount(), 11); // R12, R120..R129
    EXPECT_EQ(workMemory(), before);
}
