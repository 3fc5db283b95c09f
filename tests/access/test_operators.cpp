// The operators: adding and changing them, signing in and what each of those
// leaves in the audit trail; and that no backup file carries or restores them.
#include "access/operator_edit.h"
#include "access/operator_sign_in.h"
#include "access/operators_window.h"
#include "access/password_hash.h"
#include "access/refusal_delay.h"
#include "core/errors.h"
#include "db/database.h"
#include "db/operator_register.h"
#include "db/table_backup.h"
#include "db/table_restore.h"
#include "registers/register_fixture.h"
#include "support/scripted_platform.h"
#include "support/window_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Each test starts from the register fixture's database, and refusal waits are recorded in
// m_waited instead of being slept.
class Operators : public kvtest::RegisterFixture
{
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        RefusalDelay::setWait([this](int milliseconds) { m_waited.push_back(milliseconds); });
    }
    void TearDown() override
    {
        // The wait hook captures this, so it is cleared before the fixture goes away.
        RefusalDelay::setWait({});
        RegisterFixture::TearDown();
    }

    // A null reentered stands for typing the password twice; an empty but not null one is passed
    // on as it is.
    OperatorEditResult save(const QString& name, AccessLevel level, bool active,
                            const QString& password, const QString& reentered = {})
    {
        OperatorRegister operators(db());
        return SaveOperatorEdit(
            operators, {name, level, active, password, reentered.isNull() ? password : reentered});
    }
    QStringList events()
    {
        // Each row comes back as its five fields joined by '|', as the expectations below show.
        return stored(QStringLiteral("AuditEvents"),
                      {"KIND", "OPERATOR", "BEFORE", "AFTER", "REASON"});
    }

    std::vector<int> m_waited;
};

TEST_F(Operators, AddedAndChangedAsTheFormSaysWithAManagerAlwaysLeft)
{
    struct Case
    {
        const char* what;
        QString name;
        AccessLevel level;
        bool active;
        QString password;
        QString reentered;
        bool saved;
        QString message;
    };
    // The cases run in order on one database, and each depends on the ones before it. Mia is the
    // only active Manager until OLGA is made one, so only the last case can step her down.
    const std::vector<Case> cases = {
        {"a first manager",
         "Mia",
         AccessLevel::Manager,
         true,
         "m1",
         {},
         true,
         "Mia was added as Manager."},
        {"a new one without a password",
         "Olga",
         AccessLevel::Operator,
         true,
         "",
         {},
         false,
         "A new operator needs a password."},
        {"passwords that differ", "Olga", AccessLevel::Operator, true, "o1", "o2", false,
         "The passwords do not match. Nothing was saved."},
        {"no name",
         "  ",
         AccessLevel::Operator,
         true,
         "o1",
         {},
         false,
         "An operator needs a name."},
        {"an operator",
         "Olga",
         AccessLevel::Operator,
         true,
         "o1",
         {},
         true,
         "Olga was added as Operator."},
        {"the last manager made a supervisor",
         "mia",
         AccessLevel::Supervisor,
         true,
         "",
         {},
         false,
         "Mia is the last active Manager; make another Manager first. Nothing was saved."},
        {"the last manager made inactive",
         "Mia",
         AccessLevel::Manager,
         false,
         "",
         {},
         false,
         "Mia is the last active Manager; make another Manager first. Nothing was saved."},
        {"a second manager", "OLGA", AccessLevel::Manager, true, "", {}, true, "Olga was saved."},
        {"now the first may step down",
         "Mia",
         AccessLevel::Supervisor,
         false,
         "m2",
         {},
         true,
         "Mia was saved."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases with no reentered text use the password as if typed twice, so only the mismatch
        // case sends two different texts.
        const OperatorEditResult result = save(c.name, c.level, c.active, c.password,
                                               c.reentered.isEmpty() ? c.password : c.reentered);
        EXPECT_EQ(result.saved, c.saved);
        EXPECT_EQ(result.message, c.message);
    }
    // Four of the nine cases are saved. The lowercase "mia" and the uppercase "OLGA" matched
    // existing rows, so only two records remain. OLGA's blank password kept o1, and Mia's last
    // change set m2.
    const std::vector<OperatorRecord> all = OperatorRegister(db()).all();
    ASSERT_EQ(all.size(), 2U);
    EXPECT_EQ(all[0].name, QStringLiteral("Mia"));
    EXPECT_EQ(all[0].level, AccessLevel::Supervisor);
    EXPECT_FALSE(all[0].active);
    EXPECT_TRUE(PasswordMatches(all[0].passwordHash, QStringLiteral("m2")));
    EXPECT_EQ(all[1].level, AccessLevel::Manager);
    EXPECT_TRUE(PasswordMatches(all[1].passwordHash, QStringLiteral("o1")));

    // Each change is an event with the row before and after, never a hash.
    const QStringList recorded = events();
    // Refused saves leave no event. The four events are Mia added, Olga added, Olga changed and
    // Mia changed, with the fields kind, operator, before, after and reason.
    ASSERT_EQ(recorded.size(), 4);
    EXPECT_EQ(recorded[0], QStringLiteral("operator added|||{\"NAME\": \"Mia\", \"LEVEL\": "
                                          "\"Manager\", \"ACTIVE\": true}|"));
    // The change that set m2 states only that the password changed, in the reason field, and holds
    // neither the password nor its hash.
    EXPECT_EQ(recorded[3], QStringLiteral("operator changed||{\"NAME\": \"Mia\", \"LEVEL\": "
                                          "\"Manager\", \"ACTIVE\": true}|{\"NAME\": \"Mia\", "
                                          "\"LEVEL\": \"Supervisor\", \"ACTIVE\": false}|"
                                          "password changed"));
    for (const QString& event : recorded) {
        // Stored hashes start with $argon2id$, so this check catches any hash written into an
        // event.
        EXPECT_FALSE(event.contains(QStringLiteral("argon2"))) << event.toStdString();
    }
}

TEST_F(Operators, SignInLetsInTheRightOperatorAndRecordsEveryAttempt)
{
    OperatorRegister operators(db());
    // Olga and Sam can sign in; Old is a Manager but inactive, so even Old's right password is
    // refused.
    operators.add(
        {QStringLiteral("Olga"), HashPassword(QStringLiteral("o1")), AccessLevel::Operator, true});
    operators.add(
        {QStringLiteral("Sam"), HashPassword(QStringLiteral("s1")), AccessLevel::Supervisor, true});
    operators.add(
        {QStringLiteral("Old"), HashPassword(QStringLiteral("x1")), AccessLevel::Manager, false});
    const QString notRight =
        QStringLiteral("The name or the password is not right. Nobody was signed in.");
    struct Case
    {
        const char* what;
        QString name;
        QString password;
        AccessLevel atLeast;
        QString signedIn; // empty: refused
        QString message;
        QString event;
    };
    // The right password typed with the name "olga" signs Olga in under her stored name. The last
    // case asks for a Supervisor for one action, which the event's reason names.
    const std::vector<Case> cases = {
        {"right, name in another case",
         "olga",
         "o1",
         AccessLevel::Operator,
         "Olga",
         {},
         "sign-in|Olga|{\"NAME\": \"Olga\", \"LEVEL\": \"Operator\"}|"},
        {"wrong password",
         "Olga",
         "o2",
         AccessLevel::Operator,
         {},
         notRight,
         "sign-in refused||{\"NAME\": \"Olga\"}|wrong name or password"},
        {"unknown name",
         "Zed",
         "o1",
         AccessLevel::Operator,
         {},
         notRight,
         "sign-in refused||{\"NAME\": \"Zed\"}|wrong name or password"},
        {"no longer active",
         "Old",
         "x1",
         AccessLevel::Operator,
         {},
         notRight,
         "sign-in refused||{\"NAME\": \"Old\"}|not active"},
        {"a level too low",
         "Olga",
         "o1",
         AccessLevel::Supervisor,
         {},
         "Olga is an Operator; to cancel a ticket needs a Supervisor or a Manager.",
         "sign-in refused||{\"NAME\": \"Olga\"}|level too low"},
        {"for one action",
         "Sam",
         "s1",
         AccessLevel::Supervisor,
         "Sam",
         {},
         "sign-in|Sam|{\"NAME\": \"Sam\", \"LEVEL\": \"Supervisor\"}|for: cancel a ticket"},
    };
    // Olga's wrong password, Zed and Old are each a first refusal for their name, so each waits
    // 500. The too-low level and the two sign-ins add no wait.
    OperatorSignIn signIn(db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every attempt, whether right or refused, must add exactly one event.
        const std::size_t before = static_cast<std::size_t>(events().size());
        // Only the Supervisor cases pass an action: cancelling a ticket, which the messages and
        // events then name.
        const OperatorSignIn::Outcome outcome = signIn.signIn(
            c.name, c.password, c.atLeast,
            c.atLeast == AccessLevel::Supervisor ? QStringLiteral("cancel a ticket") : QString());
        // who is empty on a refusal, which is compared here as an empty name.
        EXPECT_EQ(outcome.who ? outcome.who->name : QString(), c.signedIn);
        EXPECT_EQ(outcome.message, c.message);
        const QStringList recorded = events();
        ASSERT_EQ(static_cast<std::size_t>(recorded.size()), before + 1);
        const QString last = recorded.last();
        // Kind, operator, after and reason; nothing typed as a password.
        const QStringList parts = last.split(QLatin1Char('|'));
        // parts[2], the before field, is left out of the comparison.
        EXPECT_EQ(QStringList({parts[0], parts[1], parts[3], parts[4]}).join(QLatin1Char('|')),
                  c.event);
        // The typed password must not appear anywhere in the event, whether the attempt was
        // refused or not.
        EXPECT_FALSE(last.contains(c.password)) << last.toStdString();
    }
    // A wrong name or password waits (longer each time for the same name); a
    // right password at too low a level does not.
    EXPECT_EQ(m_waited, (std::vector<int>{500, 500, 500}));
}

TEST_F(Operators, NoBackupFileCarriesOrRestoresThem)
{
    // One operator exists before the backup, so there is something a backup could carry.
    OperatorRegister(db()).add(
        {QStringLiteral("Mia"), HashPassword(QStringLiteral("m1")), AccessLevel::Manager, true});
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    BackupTablesToFolder(db(), folder.path());
    const QStringList written = QDir(folder.path()).entryList({QStringLiteral("*.bak")});
    EXPECT_TRUE(written.contains(QStringLiteral("Clients.bak")));
    // The backup writes other tables, Clients among them, but no Operators file.
    EXPECT_FALSE(written.contains(QStringLiteral("Operators.bak")));

    QFile forged(QDir(folder.path()).filePath(QStringLiteral("Operators.bak")));
    ASSERT_TRUE(forged.open(QIODevice::WriteOnly));
    // A file named Operators.bak that holds only a header line is enough to try a restore.
    forged.write("NAME,PASSWORDHASH,LEVEL,ACTIVE,serial\r\n");
    forged.close();
    try {
        RestoreTableFromFile(db(), forged.fileName());
        // This is reached only if the restore returned without throwing.
        ADD_FAILURE() << "the operators were restored from a file";
    } catch (const Error& error) {
        // An exception of another type is not caught here and fails the test.
        EXPECT_EQ(error.message(),
                  QStringLiteral("The table \"Operators\" is never restored from a file."));
    }
    // Mia is still the only operator.
    EXPECT_EQ(OperatorRegister(db()).all().size(), 1U);
}

} // namespace

namespace {

TEST_F(Operators, TheOperatorsWindowAddsListsAndChangesThem)
{
    using kvtest::ClickButton;
    using kvtest::ControlAs;
    // The window works on the fixture's database, which the checks below read directly.
    TfmOperators window(db());
    window.show();
    auto& name = *ControlAs<QLineEdit>(window, QStringLiteral("ebName"));
    auto& level = *ControlAs<QComboBox>(window, QStringLiteral("cbLevel"));
    auto& password = *ControlAs<QLineEdit>(window, QStringLiteral("mePassword"));
    auto& reentered = *ControlAs<QLineEdit>(window, QStringLiteral("meReenterPassword"));
    auto& grid = *ControlAs<QTableWidget>(window, QStringLiteral("grOperators"));
    EXPECT_EQ(level.count(), 3);

    QTest::keyClicks(&name, QStringLiteral("Sam"));
    level.setCurrentText(QStringLiteral("Supervisor"));
    QTest::keyClicks(&password, QStringLiteral("s1"));
    QTest::keyClicks(&reentered, QStringLiteral("s1"));
    // The outcome of the save reaches the operator as a "message" through the presenter that the
    // fixture records.
    ClickButton(window, QStringLiteral("btSave"));
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("message")).last(),
              QStringLiteral("Sam was added as Supervisor."));
    // The typed passwords do not stay on screen.
    EXPECT_TRUE(password.text().isEmpty());
    EXPECT_TRUE(reentered.text().isEmpty());
    ASSERT_EQ(grid.rowCount(), 1);
    // Column 1 of the grid shows the level and column 2 shows whether the operator is active.
    EXPECT_EQ(grid.item(0, 1)->text(), QStringLiteral("Supervisor"));

    // Picking the row fills the form; a change without a password keeps it.
    ClickButton(window, QStringLiteral("btNew"));
    EXPECT_TRUE(name.text().isEmpty());
    grid.selectRow(0);
    EXPECT_EQ(name.text(), QStringLiteral("Sam"));
    EXPECT_EQ(level.currentText(), QStringLiteral("Supervisor"));
    ControlAs<QCheckBox>(window, QStringLiteral("ckActive"))->setChecked(false);
    // The password fields are empty for this save, so only the active flag changes and s1 still
    // matches.
    ClickButton(window, QStringLiteral("btSave"));
    EXPECT_EQ(grid.item(0, 2)->text(), QStringLiteral("No"));
    const std::optional<OperatorRecord> sam = OperatorRegister(db()).find(QStringLiteral("Sam"));
    ASSERT_TRUE(sam);
    EXPECT_FALSE(sam->active);
    EXPECT_TRUE(PasswordMatches(sam->passwordHash, QStringLiteral("s1")));
}

} // namespace
