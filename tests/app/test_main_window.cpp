/*
 * Checks the main window's captions, menu order, buttons and activation, and the exit and close
 * paths that ask about a backup. Also covers the help window's file lookup and history, and how an
 * exception escaping an event handler is shown. The suite's own main builds the program's
 * kv::Application and installs a scripted platform. Inside a test, ScopedPlatform records each
 * message and question presented and can queue answers. The activation test sets the global
 * Settings.Units and puts it back to Kg.
 */
#include "app/application.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "config/settings.h"
#include "core/errors.h"
#include "core/shared_state.h"
#include "core/version.h"
#include "support/qt_printers.h"
#include "support/screenshots.h"
#include "support/scripted_platform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// An action's object name and the exact caption it must carry.
struct EntryCase
{
    const char* objectName;
    const char* caption;
};

TEST(MainWindow, CaptionMenuAndButtons)
{
    TfmMain window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kelvamoran - Main Screen"));
    // Captions are compared as they stand, with mnemonic ampersands and trailing spaces; object
    // names need not match captions, so Exit1 carries Reports.
    const EntryCase entries[] = {{"Trucks1", "&Trucks"},
                                 {"Customers1", "&Clients "},
                                 {"Products1", "&Products"},
                                 {"ProductEntryandEditing1", "Product Entry and Editing"},
                                 {"VesselVisualization1", " Visualization"},
                                 {"Ticketing1", "Tic&keting"},
                                 {"Exit1", "&Reports"},
                                 {"TicketDatabase1", "&Databases"},
                                 {"ickets1", "Tickets"},
                                 {"Items1", "Items"},
                                 {"AuditTrail1", "Audit Trail"},
                                 {"Settings1", "&Settings"},
                                 {"Help1", "&Help"},
                                 {"Exit2", "E&xit     "}};
    for (const EntryCase& entry : entries) {
        const QAction* action = window.action(QLatin1String(entry.objectName));
        ASSERT_NE(action, nullptr) << entry.objectName;
        EXPECT_EQ(action->text(), QLatin1String(entry.caption)) << entry.objectName;
    }
    // Top-level order of the menu bar.
    QStringList topLevel;
    // The menu bar gives its top-level actions in display order, including Operators and Sign Out,
    // which the table above does not list.
    for (const QAction* action : window.menuBar()->actions()) {
        topLevel << action->text();
    }
    EXPECT_EQ(topLevel, (QStringList{"&Trucks", "&Clients ", "&Products", "Tic&keting", "&Reports",
                                     "&Databases", "&Settings", "&Operators", "&Help", "E&xit     ",
                                     "Sign O&ut"}));
    // Signing out is offered only to someone signed in.
    EXPECT_FALSE(window.action(QStringLiteral("SignOut1"))->isVisible());
    EXPECT_EQ(window.ticketingButton()->text(), QStringLiteral("Ticketing"));
    // Exact pixel sizes; the ticketing button must also sit above the hotkeys button.
    EXPECT_EQ(window.ticketingButton()->size(), QSize(119, 59));
    EXPECT_EQ(window.hotkeysButton()->text(), QStringLiteral("Hotkeys"));
    EXPECT_EQ(window.hotkeysButton()->size(), QSize(117, 59));
    EXPECT_LT(window.ticketingButton()->y(), window.hotkeysButton()->y());
    EXPECT_TRUE(window.action(QStringLiteral("Help1"))->isEnabled());
    EXPECT_TRUE(window.action(QStringLiteral("Exit2"))->isEnabled());
}

TEST(MainWindow, ActivationSetsWeightFormatFromUnitsAndClearsDriverCode)
{
    TfmMain window;
    // Tonnes and Tons give two decimals; Kg, Lbs and an empty unit give none.
    const std::pair<const char*, const char*> cases[] = {
        {"Tonnes", "%0.2f"}, {"Tons", "%0.2f"}, {"Kg", "%0.0f"}, {"Lbs", "%0.0f"}, {"", "%0.0f"}};
    for (const auto& [units, format] : cases) {
        Settings.Units = QLatin1String(units);
        // Set before each activation, so each case sees activation clear it.
        DriverCodeEntered = true;
        window.FormActivate();
        EXPECT_EQ(WeightFormat, QLatin1String(format)) << units;
        EXPECT_FALSE(DriverCodeEntered);
    }
    // Settings is a global shared with other tests, so Units goes back to Kg.
    Settings.Units = QStringLiteral("Kg");
}

TEST(MainWindow, ExitAsksBackupOnceAndEndsTheLoop)
{
    kvtest::ScopedPlatform presenter;
    TfmMain window;
    window.show();
    int loopResult = -1;
    // The zero-delay timer fires once the event loop runs, so Exit is triggered inside the loop
    // and must end it with 0.
    QTimer::singleShot(0, &window, [&] { window.action(QStringLiteral("Exit2"))->trigger(); });
    loopResult = QApplication::exec();
    EXPECT_EQ(loopResult, 0);
    // Exactly one question, Backup Files, and the first record uses mode YN.
    EXPECT_EQ(presenter->textsOf(QStringLiteral("question")),
              QStringList{QStringLiteral("Backup Files")});
    EXPECT_EQ(presenter->records().front().mode, QStringLiteral("YN"));
}

TEST(MainWindow, ClosingTheWindowAsksBackupOnce)
{
    kvtest::ScopedPlatform presenter;
    // The queued answer declines the backup; the close must still be accepted, with only one
    // question asked.
    presenter->queueAnswer(false);
    TfmMain window;
    window.show();
    EXPECT_TRUE(window.close());
    EXPECT_EQ(presenter->textsOf(QStringLiteral("question")),
              QStringList{QStringLiteral("Backup Files")});
}

TEST(MainWindow, Screenshot)
{
    TfmMain window;
    window.resize(1024, 700);
    window.show();
    QApplication::processEvents();
    // The saved picture must load back as a non-null pixmap.
    EXPECT_FALSE(QPixmap(kvtest::saveScreenshot(window, QStringLiteral("main_window"))).isNull());
    // What the picture shows: the title, the menus and the two large buttons.
    QStringList shown{"Kelvamoran - Main Screen",
                      "Trucks",
                      "Clients ",
                      "Products",
                      "Ticketing",
                      "Reports",
                      "Databases",
                      "Settings",
                      "Operators",
                      "Help",
                      "Exit     ",
                      "Ticketing",
                      "Hotkeys"};
    // VisibleTexts is compared as a sorted list, so this list is sorted too. Ticketing appears
    // twice, once as a menu and once as a button, and captions show without ampersands; the hidden
    // Sign Out is absent.
    shown.sort();
    EXPECT_EQ(kvtest::VisibleTexts(window), shown);
    for (const char* name : {"xpButton1", "xpButton2"}) {
        const auto* button = window.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isEnabled()) << name;
    }
}

TEST(HelpWindow, MissingFileShowsANotFoundPage)
{
    // HelpFilePath joins folder and name as "<name> Help.html", here /nonexistent/Kelvamoran
    // Help.html.
    TfmHelp help(HelpFilePath(QStringLiteral("/nonexistent/"), QStringLiteral("Kelvamoran")));
    EXPECT_EQ(help.helpFile(), QStringLiteral("/nonexistent/Kelvamoran Help.html"));
    help.show();
    EXPECT_TRUE(help.browser()->toPlainText().contains(QStringLiteral("not found")));
    // Stepping through an empty history is harmless.
    help.findChild<QPushButton*>(QStringLiteral("btBack"))->click();
    help.findChild<QPushButton*>(QStringLiteral("btForward"))->click();
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Help - Kelvamoran %1").arg(ProgramVersion()));
}

// The page is looked for where a site keeps it, beside the program (a build)
// and in the installed data folder, in that order.
TEST(HelpWindow, HelpFileIsFoundInTheFirstFolderThatHoldsIt)
{
    // Builds start, usr/bin and usr/share/kelvamoran under one root, so the expected installed
    // folder is ../share/kelvamoran from the program folder.
    QTemporaryDir root;
    const QString start = root.filePath(QStringLiteral("start")) + QLatin1Char('/');
    const QString program = root.filePath(QStringLiteral("usr/bin"));
    const QString installed =
        root.filePath(QStringLiteral("usr/share/kelvamoran")) + QLatin1Char('/');
    for (const QString& folder : {start, program, installed}) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    // The program folder goes in without a trailing slash and comes back with one.
    EXPECT_EQ(HelpFolders(start, program),
              (QStringList{start, program + QLatin1Char('/'), installed}));

    struct Case
    {
        QStringList holding; // folders that hold a page
        QString found;
    };
    const QString beside = program + QLatin1Char('/');
    // With no page anywhere, the start folder's path is still returned; otherwise the first of
    // start, beside and installed that holds a page wins.
    const Case cases[] = {
        {{}, start},
        {{installed}, installed},
        {{beside, installed}, beside},
        {{start, beside, installed}, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holding.join(QLatin1Char(' ')).toStdString());
        // Pages from the previous case are removed, so each case sees only its own.
        for (const QString& folder : {start, beside, installed}) {
            QFile::remove(HelpFilePath(folder, QStringLiteral("Kelvamoran")));
        }
        for (const QString& folder : c.holding) {
            QFile page(HelpFilePath(folder, QStringLiteral("Kelvamoran")));
            // Opening for writing creates an empty page, which is enough to be found.
            ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(FindHelpFile(start, program, QStringLiteral("Kelvamoran")),
                  HelpFilePath(c.found, QStringLiteral("Kelvamoran")));
    }
}

TEST(HelpWindow, ShowsTheHelpFileAndStepsBack)
{
    QTemporaryDir dir;
    const QString start = dir.path() + QLatin1Char('/');
    QFile page(HelpFilePath(start, QStringLiteral("Kelvamoran")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><p>Weighing a truck</p><a href=\"second.html\">next</a></body></html>");
    page.close();
    QFile second(start + QStringLiteral("second.html"));
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    second.write("<html><body><p>Second page</p></body></html>");
    second.close();

    TfmHelp help(page.fileName());
    help.show();
    EXPECT_TRUE(help.browser()->toPlainText().contains(QStringLiteral("Weighing a truck")));
    // Setting the source adds the second page to the history that Back and Forward then step
    // through.
    help.browser()->setSource(QUrl::fromLocalFile(second.fileName()));
    EXPECT_TRUE(help.browser()->toPlainText().contains(QStringLiteral("Second page")));
    help.findChild<QPushButton*>(QStringLiteral("btBack"))->click();
    EXPECT_TRUE(help.browser()->toPlainText().contains(QStringLiteral("Weighing a truck")));
    help.findChild<QPushButton*>(QStringLiteral("btForward"))->click();
    EXPECT_TRUE(help.browser()->toPlainText().contains(QStringLiteral("Second page")));
}

class ThrowingButton : public QPushButton
{
protected:
    // Throws from inside Qt's event delivery, so the exception escapes the handler.
    void mousePressEvent(QMouseEvent*) override { throw kv::Error(QStringLiteral("Disk full")); }
};

TEST(DefaultErrorDisplay, EscapedExceptionIsShownAndTheProgramGoesOn)
{
    kvtest::ScopedPlatform presenter;
    ThrowingButton button;
    button.resize(40, 20);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presenter->textsOf(QStringLiteral("message")),
              QStringList{QStringLiteral("Disk full")});
    // Still running: a second event is delivered and handled the same way.
    QTest::mouseClick(&button, Qt::LeftButton);
    // The second click adds a second message, so the first exception did not end the program.
    EXPECT_EQ(presenter->textsOf(QStringLiteral("message")).size(), 2);
}

} // namespace

// This suite runs under the program's own application object, so escaped
// exceptions take the same path as in the program.
int main(int argc, char** argv)
{
    // Falls back to the offscreen platform only when none is set, so the windows need no display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The application object is made before gtest reads the same argc and argv.
    kv::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    kvtest::UseScriptedPlatformPerTest();
    return RUN_ALL_TESTS();
}
