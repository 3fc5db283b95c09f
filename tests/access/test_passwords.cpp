// The password window as an operator uses it: the cases of checking and
// changing a password, what reaches the settings file and the password log.

#include "access/ask_password.h"
#include "access/password_entry.h"
#include "access/password_hash.h"
#include "access/password_log.h"
#include "access/password_window.h"
#include "access/refusal_delay.h"
#include "core/timing.h"
#include "db/database.h"
#include "registers/register_fixture.h"
#include "support/modal_watch.h"
#include "support/screenshots.h"
#include "support/settings_file.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace kv;
using namespace kvtest;

namespace {

// What the operator types into the three fields; Enter confirms.
struct Attempt
{
    // Missing fields default to empty, so {} is an attempt that types nothing and presses Enter.
    Attempt(QString typed = {}, QString newOne = {}, QString again = {})
        : current(std::move(typed)), newPassword(std::move(newOne)), reentered(std::move(again))
    {}
    QString current;
    QString newPassword;
    QString reentered;
};

class Passwords : public RegisterFixture
{
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        // Waits are recorded in m_waits rather than slept.
        RefusalDelay::setWait([this](int ms) { m_waits.push_back(ms); });
        // The refusal counts outlive a single test, so each kind used here starts again from the
        // first delay.
        RefusalDelay::accepted(QStringLiteral("Supervisor"));
        RefusalDelay::accepted(QStringLiteral("User"));
        RefusalDelay::accepted(QStringLiteral("AQIS"));
        // A fixed clock gives every log row the same known date and time.
        m_presenter->now = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    }
    void TearDown() override
    {
        RefusalDelay::setWait({});
        RegisterFixture::TearDown();
    }

    // The stored form is written straight into the settings file without hashing, so a test can
    // store NoPassword, a hash or any other text.
    void storeRaw(const QString& kind, const QString& stored)
    {
        m_settings.store(SettingsKey, {{kind + QStringLiteral("Password"), stored}});
    }
    // This is empty when the settings file has no such key, as when nothing was ever stored.
    std::optional<QString> storedForm(const QString& kind)
    {
        return m_settings.read(SettingsKey, kind + QStringLiteral("Password"));
    }
    QStringList logRows()
    {
        // Each row comes back as its seven fields joined by '|', with a null field shown as
        // <null>.
        return stored(QStringLiteral("PasswordLog"),
                      {QStringLiteral("DATE"), QStringLiteral("TIME"), QStringLiteral("NOTES"),
                       QStringLiteral("TYPE"), QStringLiteral("PASSWORD"), QStringLiteral("STAMPS"),
                       QStringLiteral("VALID")});
    }

    // Runs AskPassword, typing each attempt as an operator would (the fields
    // in turn with Tab, Enter to confirm); presses "Cancel" if the window is
    // still open after the last one. windowShown tells whether it appeared.
    bool ask(const QString& mode, const QString& kind, bool withLog,
             const std::vector<Attempt>& attempts, bool* windowShown = nullptr,
             const std::function<void(TfmPassword&)>& look = {})
    {
        bool shown = false;
        // The watch is set up before AskPassword runs, and its callback then works the password
        // window that AskPassword shows.
        const auto watch = kvtest::WhenModal<TfmPassword>([&](TfmPassword& shownWindow) {
            TfmPassword* const window = &shownWindow;
            shown = true;
            // The window must be active for the key clicks, because they go to whichever widget
            // has the focus.
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window)) {
                ADD_FAILURE() << "password window never became active";
            }
            // look sees the window before anything is typed.
            if (look) {
                look(*window);
            }
            for (const Attempt& attempt : attempts) {
                // A right answer closes the window, so any attempt left over after it fails the
                // test.
                if (!window->isVisible()) {
                    ADD_FAILURE() << "window closed before every attempt was typed";
                    return;
                }
                auto* first = window->findChild<QLineEdit*>(QStringLiteral("mePassword"));
                first->setFocus();
                // Typing into the focus widget and moving on with Tab checks the field order an
                // operator meets.
                QTest::keyClicks(QApplication::focusWidget(), attempt.current);
                // Only "Set" has the new and reentered fields.
                if (mode == QLatin1String("Set")) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    QTest::keyClicks(QApplication::focusWidget(), attempt.newPassword);
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    QTest::keyClicks(QApplication::focusWidget(), attempt.reentered);
                }
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                // A refusal leaves the window open, so its fields are emptied to keep the next
                // attempt from adding to leftover text.
                if (window->isVisible()) {
                    for (const char* name :
                         {"mePassword", "meNewPassword", "meReenterNewPassword"}) {
                        window->findChild<QLineEdit*>(QLatin1String(name))->clear();
                    }
                }
            }
            // xpButton51 is the window's Cancel button.
            if (window->isVisible()) {
                window->findChild<QPushButton*>(QStringLiteral("xpButton51"))->click();
            }
        });
        PasswordLog log(db());
        // Without a log, AskPassword is given a null log, which the tests show writes no log rows.
        const bool answer = AskPassword(mode, kind, withLog ? &log : nullptr);
        if (windowShown) {
            *windowShown = shown;
        }
        return answer;
    }

    SettingsFile m_settings;
    std::vector<int> m_waits;
};

TEST_F(Passwords, GetPassesAtOnceWhenNoPasswordIsSet)
{
    storeRaw(QStringLiteral("User"), NoPassword);
    bool shown = true;
    // With no attempts, a window that did show would be cancelled; shown starts true, so the check
    // proves it was set to false.
    EXPECT_TRUE(ask(QStringLiteral("Get"), QStringLiteral("User"), true, {}, &shown));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(Passwords, NothingStoredRefusesGetAndSet)
{
    bool shown = false;
    // {{}} is one empty attempt: with nothing stored, even an empty password is refused.
    EXPECT_FALSE(ask(QStringLiteral("Get"), QStringLiteral("Supervisor"), true, {{}}, &shown));
    // The window appears even when nothing is stored.
    EXPECT_TRUE(shown);
    EXPECT_FALSE(ask(QStringLiteral("Set"), QStringLiteral("Supervisor"), true,
                     {{QString(), QStringLiteral("new1"), QStringLiteral("new1")}}));
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("message")),
              (QStringList{"Incorrect Password", "Invalid Password"}));
    // The refused Set stores nothing, not even the marker.
    EXPECT_FALSE(storedForm(QStringLiteral("Supervisor")).has_value());
    EXPECT_EQ(
        logRows(),
        (QStringList{"20260304|05:06:07|INCORRECT PASSWORD|Supervisor|<null>|<null>|<null>",
                     "20260304|05:06:07|INVALID ATTEMPT TO SET|Supervisor|<null>|<null>|<null>"}));
}

TEST_F(Passwords, SetThenGetKeepsOnlyAHashAndLogsNothingTyped)
{
    storeRaw(QStringLiteral("Supervisor"), NoPassword);
    // A blank current password is right while none is set; "Set" never answers true.
    EXPECT_FALSE(ask(QStringLiteral("Set"), QStringLiteral("Supervisor"), true,
                     {{QString(), QStringLiteral("Gate42"), QStringLiteral("Gate42")}}));
    // The new password is kept only as an argon2id hash.
    const QString stored = storedForm(QStringLiteral("Supervisor")).value_or(QString());
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$"))) << stored.toStdString();

    // Both guesses are wrong, so the window is cancelled and Get answers false. The next call
    // fails once and then passes.
    EXPECT_FALSE(ask(QStringLiteral("Get"), QStringLiteral("Supervisor"), true,
                     {{QStringLiteral("gate42")}, {QStringLiteral("Gate4")}}));
    EXPECT_TRUE(ask(QStringLiteral("Get"), QStringLiteral("Supervisor"), true,
                    {{QStringLiteral("GATE")}, {QStringLiteral("Gate42")}}));
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("message")),
              (QStringList{"Incorrect Password", "Incorrect Password", "Incorrect Password"}));
    // Each refusal waited longer; the right password starts the count again.
    EXPECT_EQ(m_waits, (std::vector<int>{500, 1000, 2000}));
    EXPECT_EQ(RefusalDelay::nextDelay(QStringLiteral("Supervisor")), 500);

    // The log records what happened and for which kind, never what was typed: the PASSWORD, STAMPS
    // and VALID fields stay null.
    const QStringList rows = logRows();
    EXPECT_EQ(rows,
              (QStringList{"20260304|05:06:07|SET SUCESSFUL|Supervisor|<null>|<null>|<null>",
                           "20260304|05:06:07|INCORRECT PASSWORD|Supervisor|<null>|<null>|<null>",
                           "20260304|05:06:07|INCORRECT PASSWORD|Supervisor|<null>|<null>|<null>",
                           "20260304|05:06:07|INCORRECT PASSWORD|Supervisor|<null>|<null>|<null>",
                           "20260304|05:06:07|CORRECT PASSWORD|Supervisor|<null>|<null>|<null>"}));

    // Changing it needs the current one.
    EXPECT_FALSE(ask(QStringLiteral("Set"), QStringLiteral("Supervisor"), false,
                     {{QString(), QStringLiteral("x"), QStringLiteral("x")},
                      {QStringLiteral("Gate42"), QStringLiteral("Bin7"), QStringLiteral("Bin7")}}));
    // The Set before this refused the blank current password and then used Gate42 to set Bin7, so
    // Bin7 now passes.
    EXPECT_TRUE(ask(QStringLiteral("Get"), QStringLiteral("Supervisor"), false,
                    {{QStringLiteral("Bin7")}}));

    QFile file(m_settings.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // Neither new password nor the wrong guess appears anywhere in the settings file.
    for (const char* typed : {"Gate42", "Bin7", "gate42"}) {
        EXPECT_FALSE(content.contains(typed)) << typed;
    }
}

TEST_F(Passwords, BlankNewPasswords)
{
    struct Case
    {
        const char* kind;
        const char* typed; // as the new password, twice
        bool stored;       // no password is set afterwards
        QStringList messages;
        QStringList notes;
    };
    const QString none = QStringLiteral("\"NIL\" stands for no password: the %1 password is now "
                                        "empty and nothing will be asked.");
    const QString aqisBlank =
        QStringLiteral("Can't Set AQIS Password to blank - Please Reenter new password");
    // Each case starts from an empty log and a hash of old1, so the right current password is
    // always typed.
    const Case cases[] = {
        {"User", "", true, {}, {"SET SUCESSFUL"}},
        {"Supervisor", "", true, {}, {"SET SUCESSFUL"}},
        {"AQIS", "", false, {aqisBlank}, {"ATTEMPT TO SET TO BLANK"}},
        // The word that stands for no password is no password either, and says so.
        {"User", "NIL", true, {none.arg("User")}, {"SET SUCESSFUL"}},
        {"Supervisor", "NIL", true, {none.arg("Supervisor")}, {"SET SUCESSFUL"}},
        {"AQIS", "NIL", false, {aqisBlank}, {"ATTEMPT TO SET TO BLANK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " '" + c.typed + "'");
        const QString kind = QLatin1String(c.kind);
        const QString typed = QLatin1String(c.typed);
        db().execute(QStringLiteral("DELETE FROM \"PasswordLog\""));
        storeRaw(kind, HashPassword(QStringLiteral("old1")));
        // Only the messages shown during this case's Set are compared.
        const auto before = m_presenter->records().size();
        ask(QStringLiteral("Set"), kind, true, {{QStringLiteral("old1"), typed, typed}});
        QStringList messages;
        for (auto i = before; i < m_presenter->records().size(); ++i) {
            messages << m_presenter->records()[i].text;
        }
        EXPECT_EQ(messages, c.messages);
        // User and Supervisor end with the marker stored; AQIS does not.
        EXPECT_EQ(IsNoPassword(storedForm(kind).value_or(QString())), c.stored);
        bool shown = true;
        // This Get gives no attempts, so a window that shows is cancelled at once.
        ask(QStringLiteral("Get"), kind, false, {}, &shown);
        EXPECT_EQ(shown, !c.stored); // with no password set, "Get" asks nothing
        QStringList notes;
        for (const QString& row : stored(QStringLiteral("PasswordLog"),
                                         {QStringLiteral("NOTES"), QStringLiteral("TYPE")})) {
            // Only rows for this kind are kept, and section 0 of each row is its NOTES field.
            if (row.endsWith(QLatin1Char('|') + kind)) {
                notes << row.section(QLatin1Char('|'), 0, 0);
            }
        }
        EXPECT_EQ(notes, c.notes);
    }
}

TEST_F(Passwords, RefusalsKeepSlowingDownAfterARestartAndOnAnotherWorkstation)
{
    storeRaw(QStringLiteral("Supervisor"), HashPassword(QStringLiteral("Gate42")));
    storeRaw(QStringLiteral("User"), HashPassword(QStringLiteral("Bin7")));
    // What the program keeps in memory is gone after a restart.
    const auto restart = [] {
        for (const char* kind : {"Supervisor", "User", "AQIS"}) {
            RefusalDelay::accepted(QLatin1String(kind));
        }
    };
    // A second connection to the same database, standing for another workstation, with its own
    // password log.
    Database otherWorkstation(QStringLiteral("OtherWorkstation"));
    otherWorkstation.open(server().parameters(databaseName()));
    PasswordLog otherLog(otherWorkstation);

    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::vector<int> waits; // the delays this step waited
    };
    // wrong gives a step that types "guess" the given number of times for one kind, with the log.
    const auto wrong = [this](const char* kind, int times) {
        return [this, kind, times] {
            std::vector<Attempt> attempts(static_cast<std::size_t>(times),
                                          Attempt(QStringLiteral("guess")));
            ask(QStringLiteral("Get"), QLatin1String(kind), true, attempts);
        };
    };
    // The steps run in order and share one history. The delay keeps doubling across the restart,
    // the wrong Set and the other workstation, although restart empties the in-memory counts.
    const Step steps[] = {
        {"two wrong", wrong("Supervisor", 2), {500, 1000}},
        {"restart, one wrong",
         [&] {
             restart();
             // After a restart, the third Supervisor refusal still waits 2000.
             wrong("Supervisor", 1)();
         },
         {2000}},
        {"a wrong set",
         [&] {
             restart();
             // A wrong current password in Set counts as a refusal of the same kind; as the fourth
             // refusal it waits 4000.
             ask(QStringLiteral("Set"), QStringLiteral("Supervisor"), true,
                 {{QStringLiteral("guess"), QStringLiteral("a"), QStringLiteral("a")}});
         },
         {4000}},
        {"another workstation",
         [&] {
             PasswordEntry entry(QStringLiteral("Get"), QStringLiteral("Supervisor"), &otherLog);
             // PasswordEntry is used directly, without a window, on the other connection's log;
             // this fifth refusal waits the limit of 4000.
             EXPECT_FALSE(entry.confirm(QStringLiteral("guess"), {}, {}).granted);
         },
         {4000}},
        {"other kinds count alone", wrong("User", 1), {500}},
        {"right one, then wrong",
         [&] {
             restart();
             // The right Supervisor password adds no wait and starts the count again, so the wrong
             // one after it waits 500.
             ask(QStringLiteral("Get"), QStringLiteral("Supervisor"), true,
                 {{QStringLiteral("Gate42")}});
             wrong("Supervisor", 1)();
         },
         {500}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Each step is checked only for the waits it caused.
        m_waits.clear();
        step.act();
        EXPECT_EQ(m_waits, step.waits);
    }
    // The second connection is closed before the fixture ends.
    otherWorkstation.close();
}

TEST_F(Passwords, PasswordsLongerThanEightCharacters)
{
    storeRaw(QStringLiteral("User"), NoPassword);
    const QString longOne = QStringLiteral("WEIGHBRIDGE-2026-NORTH");
    // With no password set, a blank current password lets the long new one be set.
    ask(QStringLiteral("Set"), QStringLiteral("User"), true, {{QString(), longOne, longOne}});
    EXPECT_TRUE(PasswordMatches(storedForm(QStringLiteral("User")).value_or(QString()), longOne));
    struct Case
    {
        QString typed;
        bool granted;
    };
    // The whole text counts: its first eight characters, and the text with one more character, are
    // both refused.
    const Case cases[] = {
        {longOne, true},
        {longOne.left(8), false},
        {longOne + QStringLiteral("X"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(ask(QStringLiteral("Get"), QStringLiteral("User"), false, {{c.typed}}),
                  c.granted);
    }
}

TEST_F(Passwords, MismatchedNewPasswordsAreRefusedWithoutALogRow)
{
    const QString old = HashPassword(QStringLiteral("old1"));
    storeRaw(QStringLiteral("User"), old);
    ask(QStringLiteral("Set"), QStringLiteral("User"), true,
        {{QStringLiteral("old1"), QStringLiteral("new1"), QStringLiteral("new2")}});
    // Only the mismatch message is shown, and neither the stored hash nor the log changes.
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("message")),
              QStringList{"New Passwords Do Not Match"});
    EXPECT_EQ(storedForm(QStringLiteral("User")), old);
    EXPECT_TRUE(logRows().isEmpty());
    EXPECT_TRUE(m_waits.empty()); // the current password was right
}

TEST_F(Passwords, WithoutALogNothingIsWrittenButThePassword)
{
    storeRaw(QStringLiteral("User"), NoPassword);
    // No password is set, so only a blank current one is right: the first attempt is refused and
    // the second sets "a".
    ask(QStringLiteral("Set"), QStringLiteral("User"), false,
        {{QStringLiteral("wrong"), QStringLiteral("a"), QStringLiteral("a")},
         {QString(), QStringLiteral("a"), QStringLiteral("a")}});
    EXPECT_TRUE(ask(QStringLiteral("Get"), QStringLiteral("User"), false,
                    {{QStringLiteral("b")}, {QStringLiteral("a")}}));
    // Without a log, neither the refusals nor the successful Set wrote a log row.
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(Passwords, WindowCaptionsFieldsAndKeyboard)
{
    // Only AQIS has a password here; the Set window for Supervisor is only looked at, then
    // cancelled without any attempt.
    storeRaw(QStringLiteral("AQIS"), HashPassword(QStringLiteral("A1")));
    struct Look
    {
        QString title;
        QString caption;
        bool newFieldsShown;
    };
    Look get;
    // The look callback runs while the Get window is open, before it is cancelled.
    ask(QStringLiteral("Get"), QStringLiteral("AQIS"), false, {}, nullptr, [&](TfmPassword& w) {
        get = {w.windowTitle(), w.findChild<QLabel*>(QStringLiteral("laPasswordCaption"))->text(),
               w.findChild<QLineEdit*>(QStringLiteral("meNewPassword"))->isVisible()};
        // The field takes up to MaxPasswordLength characters and hides what is typed.
        EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("mePassword"))->maxLength(),
                  MaxPasswordLength);
        EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("mePassword"))->echoMode(),
                  QLineEdit::Password);
    });
    EXPECT_EQ(get.title, QStringLiteral("Enter Password"));
    EXPECT_EQ(get.caption, QStringLiteral("Enter AQIS Password"));
    EXPECT_FALSE(get.newFieldsShown);

    Look set;
    ask(QStringLiteral("Set"), QStringLiteral("Supervisor"), false, {}, nullptr,
        [&](TfmPassword& w) {
            set = {
                w.windowTitle(), w.findChild<QLabel*>(QStringLiteral("laPasswordCaption"))->text(),
                w.findChild<QLineEdit*>(QStringLiteral("meNewPassword"))->isVisible() &&
                    w.findChild<QLineEdit*>(QStringLiteral("meReenterNewPassword"))->isVisible()};
            // Every key of the four rows is there, and none takes the focus.
            int keys = 0;
            for (int row = 0; row < 4; ++row) {
                for (const QString& caption : TfmPassword::KeyboardRow(row)) {
                    auto* key = w.findChild<QPushButton*>(QStringLiteral("btKey") + caption);
                    ASSERT_NE(key, nullptr) << caption.toStdString();
                    EXPECT_EQ(key->text(), caption);
                    EXPECT_EQ(key->focusPolicy(), Qt::NoFocus);
                    ++keys;
                }
            }
            // The rows hold 13, 13, 12 and 11 keys, 49 in all.
            EXPECT_EQ(keys, 13 + 13 + 12 + 11);

            // Keys type into the field that last had the focus.
            auto key = [&w](const char* caption) {
                w.findChild<QPushButton*>(QStringLiteral("btKey") + QLatin1String(caption))
                    ->click();
            };
            auto* first = w.findChild<QLineEdit*>(QStringLiteral("mePassword"));
            auto* second = w.findChild<QLineEdit*>(QStringLiteral("meNewPassword"));
            // The keys take no focus, so the first field keeps the focus while they are clicked.
            first->setFocus();
            // SPACE types a space and BS removes the ";" before it, which gives the text checked
            // below.
            for (const char* caption : {"Q", "1", "SPACE", ";", "BS", "\\"}) {
                key(caption);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), second);
            for (const char* caption : {"A", "B", "C", "D", "E", "F", "G", "H", "J"}) {
                key(caption);
            }
            EXPECT_EQ(first->text(), QStringLiteral("Q1 \\"));
            EXPECT_EQ(second->text(), QStringLiteral("ABCDEFGHJ")); // more than eight
            // A screenshot of the window is saved while both fields are filled.
            saveScreenshot(w, QStringLiteral("password_window_set"));
        });
    EXPECT_EQ(set.title, QStringLiteral("Set Password"));
    EXPECT_EQ(set.caption, QStringLiteral("Enter Supervisor Password"));
    EXPECT_TRUE(set.newFieldsShown);
}

} // namespace
