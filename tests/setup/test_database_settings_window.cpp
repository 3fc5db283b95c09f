/*
 * Tests the SQL database settings window, which holds fifteen boxes, five for each of three
 * connections, filled from the stored settings. Save writes them back exactly as typed and updates
 * Settings, SecondaryConnection and TertiaryConnection, while the close box writes nothing. The
 * tests also check the server, database and password lists, the values filled in when the family
 * server database is chosen, and the caption built from local addresses. Boxes are found by object
 * name, and BoxNames and ValueNames line up entry by entry.
 */
#include "setup/database_settings_window.h"
#include "setup/local_addresses.h"
#include "support/qt_printers.h"
#include "support/screenshots.h"
#include "support/settings_file.h"
#include "support/window_input.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Object names of the fifteen boxes, five per connection; the spelling differs between connections
// (cbDatabasename, cbDatabaseName3), so names must match exactly.
const QStringList BoxNames{"cbDatabasename", "ebUsername",      "cbPassword",      "cbConnection",
                           "ebPort",         "cbDatabasename2", "ebUsername2",     "cbPassword2",
                           "cbConnection2",  "ebPort2",         "cbDatabaseName3", "ebUserName3",
                           "cbPassword3",    "cbConnection3",   "ebPort3"};
// Stored keys, in the same order as BoxNames.
const QStringList ValueNames{
    "SQLDatabaseName",  "SQLUserName",  "SQLPassword",  "SQLConnection",  "SQLPort",
    "SQLDatabaseName2", "SQLUserName2", "SQLPassword2", "SQLConnection2", "SQLPort2",
    "SQLDatabaseName3", "SQLUserName3", "SQLPassword3", "SQLConnection3", "SQLPort3"};

// A combo box is tried first, then a line edit; neither counts as a failure.
QString boxText(const QWidget& window, const QString& name)
{
    if (const auto* combo = window.findChild<QComboBox*>(name)) {
        return combo->currentText();
    }
    if (const auto* edit = window.findChild<QLineEdit*>(name)) {
        return edit->text();
    }
    ADD_FAILURE() << "no box " << name.toStdString();
    return {};
}

// Puts text into the named control through the shared input helper, as a user would.
void type(QWidget& window, const QString& name, const QString& text)
{
    kvtest::RetypeInto(kvtest::Control(window, name), text);
}

// Collects every item's data for one role: DisplayRole gives the shown texts, UserRole the hidden
// values.
QStringList items(const QComboBox& combo, int role = Qt::DisplayRole)
{
    QStringList result;
    for (int i = 0; i < combo.count(); ++i) {
        result.append(combo.itemData(i, role).toString());
    }
    return result;
}

class ConnectionWindow : public ::testing::Test
{
protected:
    kvtest::SettingsFile m_settings;
};

TEST_F(ConnectionWindow, ShowsTheStoredValuesAndEmptyForMissingOnes)
{
    // The key "SQLport" is stored in lower case and still shows in the first port box.
    m_settings.store(QStringLiteral("Kelvamoran"), {{"SQLDatabaseName", "Kelvamoran"},
                                                    {"SQLport", "5433"},
                                                    {"SQLConnection2", "pgServerODBC"},
                                                    {"SQLPassword3", "secret"}});
    TfmSQLDatabaseSettings window;
    EXPECT_EQ(window.size(), QSize(431, 490));
    EXPECT_EQ(window.windowTitle(), SqlSettingsCaption(LocalAddresses()));
    QStringList shown;
    for (const QString& name : BoxNames) {
        shown.append(boxText(window, name));
    }
    // Only the four stored values appear, at positions 0, 4, 8 and 12; every other box stays
    // empty.
    EXPECT_EQ(shown, (QStringList{"Kelvamoran", "", "", "", "5433", "", "", "", "pgServerODBC", "",
                                  "", "", "secret", "", ""}));
    kvtest::saveScreenshot(window, QStringLiteral("database_settings_window"));
}

TEST_F(ConnectionWindow, NothingStoredShowsEveryBoxEmpty)
{
    TfmSQLDatabaseSettings window;
    for (const QString& name : BoxNames) {
        EXPECT_TRUE(boxText(window, name).isEmpty()) << name.toStdString();
    }
}

// Non-port boxes get text with an apostrophe, double quotes and a backslash, which must be stored
// unchanged. The first port box is emptied, replacing the stored 5432, and the other port boxes
// get non-numeric text; xpButton1 saves.
TEST_F(ConnectionWindow, SaveWritesTheFifteenValuesAsTyped)
{
    m_settings.store(QStringLiteral("Kelvamoran"), {{"SQLport", "5432"}});
    TfmSQLDatabaseSettings window;
    QStringList typed;
    for (int i = 0; i < BoxNames.size(); ++i) {
        // Ports are not checked: a port that is no number is stored as it is.
        const QString text = BoxNames[i].startsWith(QLatin1String("ebPort"))
                                 ? (i == 4 ? QString() : QStringLiteral("port %1").arg(i))
                                 : QStringLiteral("v%1 O'Brien \"q\" \\").arg(i);
        type(window, BoxNames[i], text);
        typed.append(text);
    }
    window.findChild<QPushButton*>(QStringLiteral("xpButton1"))->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    QStringList stored;
    for (const QString& name : ValueNames) {
        stored.append(m_settings.read(QStringLiteral("Kelvamoran"), name)
                          .value_or(QStringLiteral("<missing>")));
    }
    EXPECT_EQ(stored, typed);
    EXPECT_EQ(Settings.SQLDatabaseName, typed[0]);
    EXPECT_EQ(Settings.SQLPassword, typed[2]);
    // The emptied first port box overrides the 5432 read at start.
    EXPECT_EQ(Settings.SQLPort, QString());
    EXPECT_EQ(SecondaryConnection.connection, typed[8]);
    EXPECT_EQ(TertiaryConnection.port, typed[14]);
}

// Typing and then closing leaves the file and Settings as they were, and no SQLPort key is
// written.
TEST_F(ConnectionWindow, CloseBoxSavesNothing)
{
    m_settings.store(QStringLiteral("Kelvamoran"), {{"SQLUserName", "postgres"}});
    const SettingsRecord before = Settings;
    TfmSQLDatabaseSettings window;
    window.show();
    type(window, QStringLiteral("ebUsername"), QStringLiteral("someone"));
    window.close();
    EXPECT_EQ(m_settings.read(QStringLiteral("Kelvamoran"), QStringLiteral("SQLUserName")),
              QStringLiteral("postgres"));
    EXPECT_FALSE(
        m_settings.read(QStringLiteral("Kelvamoran"), QStringLiteral("SQLPort")).has_value());
    EXPECT_EQ(Settings.SQLUserName, before.SQLUserName);
}

TEST_F(ConnectionWindow, ListsOfferServersDatabasesAndMaskedPasswords)
{
    Settings.SQLFallbackPassword1 = QStringLiteral("first-secret");
    Settings.SQLFallbackPassword2 = QStringLiteral("second-secret");
    TfmSQLDatabaseSettings window;
    // All three connections offer the same four servers. Their password lists keep the two
    // fallback passwords only as hidden item data, second before first, with masked editing.
    for (const char* suffix : {"", "2", "3"}) {
        const auto* connection =
            window.findChild<QComboBox*>(QStringLiteral("cbConnection") + QLatin1String(suffix));
        ASSERT_TRUE(connection);
        EXPECT_EQ(items(*connection),
                  (QStringList{"localhost", TfmSQLDatabaseSettings::PrivateServerAddress,
                               "pgLocalODBC", "pgServerODBC"}));
        QComboBox* password =
            window.findChild<QComboBox*>(QStringLiteral("cbPassword") + QLatin1String(suffix));
        ASSERT_TRUE(password);
        EXPECT_EQ(items(*password, Qt::UserRole), (QStringList{"second-secret", "first-secret"}));
        EXPECT_FALSE(items(*password).contains(QStringLiteral("first-secret")));
        EXPECT_EQ(password->lineEdit()->echoMode(), QLineEdit::Password);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
        // window's handler, which puts the hidden password into the edit.
        password->setCurrentIndex(1);
        emit password->activated(1);
        EXPECT_EQ(password->currentText(), QStringLiteral("first-secret"));
    }
    const auto* names = window.findChild<QComboBox*>(QStringLiteral("cbDatabaseName3"));
    ASSERT_TRUE(names);
    // The third database list holds seven names.
    EXPECT_EQ(names->count(), 7);
    EXPECT_TRUE(items(*names).contains(QStringLiteral("Kelvamoran")));
}

// Under the second application name, choosing FamilyServerDatabase fills in the family password
// and private server, and choosing the other database fills in the second fallback password and
// localhost; under the first name both stay empty.
TEST_F(ConnectionWindow, FamilyTitleSetsPasswordAndServerFromTheDatabaseChosen)
{
    Settings.SQLFamilyPassword = QStringLiteral("Fam01");
    const QString title = QApplication::applicationName();
    for (const char* app : {"Kelvamoran", "Brolvane"}) {
        QApplication::setApplicationName(QLatin1String(app));
        TfmSQLDatabaseSettings window;
        const bool family = QLatin1String(app) == QLatin1String("Brolvane");
        type(window, QStringLiteral("cbDatabasename"),
             TfmSQLDatabaseSettings::FamilyServerDatabase);
        EXPECT_EQ(boxText(window, QStringLiteral("cbPassword")),
                  family ? QStringLiteral("Fam01") : QString())
            << app;
        EXPECT_EQ(boxText(window, QStringLiteral("cbConnection")),
                  family ? TfmSQLDatabaseSettings::PrivateServerAddress : QString())
            << app;
        type(window, QStringLiteral("cbDatabasename"), QStringLiteral("Kelvamoran"));
        EXPECT_EQ(boxText(window, QStringLiteral("cbPassword")),
                  family ? Settings.SQLFallbackPassword2 : QString());
        EXPECT_EQ(boxText(window, QStringLiteral("cbConnection")),
                  family ? QStringLiteral("localhost") : QString());
    }
    // The application name is process-wide, so it is restored for later tests.
    QApplication::setApplicationName(title);
}

TEST(ConnectionWindowCaption, AddressesRunTogether)
{
    // Addresses follow the fixed prefix with no separator; with none, the caption ends in the
    // prefix's space.
    EXPECT_EQ(SqlSettingsCaption({"10.0.0.5", "192.168.1.20"}),
              QStringLiteral("SQL Database Settings 10.0.0.5192.168.1.20"));
    EXPECT_EQ(SqlSettingsCaption({}), QStringLiteral("SQL Database Settings "));
    EXPECT_LE(LocalAddresses().size(), 11);
}

} // namespace

// The window is shown and made active so that the focus widget gets the Tab; leaving each editable
// list by Tab must keep exactly the typed "l".
TEST_F(ConnectionWindow, TabKeepsWhatWasTypedInTheLists)
{
    TfmSQLDatabaseSettings window;
    window.show();
    QApplication::setActiveWindow(&window);
    for (const char* name : {"cbConnection", "cbDatabaseName3"}) {
        auto* combo = window.findChild<QComboBox*>(QLatin1String(name));
        ASSERT_TRUE(combo);
        combo->setFocus();
        type(window, QLatin1String(name), QStringLiteral("l"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(combo->currentText(), QStringLiteral("l")) << name;
    }
}
