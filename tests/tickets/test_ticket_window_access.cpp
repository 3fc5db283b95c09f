// Operators signed in at their levels, as they meet them in the windows: an
// action above the signed-in operator's level asks someone higher to sign in
// for that action alone, and names that one in its audit event.
#include "access/operator_access_gate.h"
#include "access/operators_window.h"
#include "access/password_hash.h"
#include "access/refusal_delay.h"
#include "access/sign_in_window.h"
#include "app/main_window.h"
#include "audit/audit_window.h"
#include "config/settings.h"
#include "db/audit_session.h"
#include "db/database.h"
#include "db/operator_register.h"
#include "db/sql_query.h"
#include "registers/trucks_window.h"
#include "support/screenshots.h"
#include "support/window_input.h"
#include "tickets/ticket_window.h"
#include "ui/access_gate.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;
using namespace kvtest;

namespace {

// One name and password to type into the sign-in window; answerSignIn tries a list of them in
// order.
struct Answer
{
    QString name;
    QString password;
};

// Each test starts with the registers seeded and three operators, one at each level, whom the
// windows can ask to sign in.
class TicketAccess : public TicketWindowFixture
{
protected:
    void SetUp() override
    {
        TicketWindowFixture::SetUp();
        seedRegisters();
        // RefusalDelay's wait is replaced by one that does nothing, and TearDown sets it back to
        // empty.
        RefusalDelay::setWait([](int) {});
        // The gates built in the tests read this setting through their lambda, so turning it on
        // makes them ask; TearDown turns it off again.
        Settings.OperatorSignIn = true;
        OperatorRegister operators(db());
        // Names and passwords pair as olga/o1 (Operator), sam/s1 (Supervisor) and mia/m1
        // (Manager); every answer the tests type uses one of these pairs or a deliberate wrong
        // one.
        operators.add({QStringLiteral("olga"), HashPassword(QStringLiteral("o1")),
                       AccessLevel::Operator, true});
        operators.add({QStringLiteral("sam"), HashPassword(QStringLiteral("s1")),
                       AccessLevel::Supervisor, true});
        operators.add({QStringLiteral("mia"), HashPassword(QStringLiteral("m1")),
                       AccessLevel::Manager, true});
    }
    void TearDown() override
    {
        // Each test's gate is a local that is gone by now, so the installed gate is cleared before
        // anything else can reach it.
        InstallAccessGate(nullptr);
        RefusalDelay::setWait({});
        Settings.OperatorSignIn = false;
        TicketWindowFixture::TearDown();
    }

    // Answers the next sign-in window with each answer in turn (a refused
    // one is followed by the next), then cancels it if still open; the
    // prompts it showed are kept in prompts.
    void answerSignIn(std::vector<Answer> answers, QStringList* prompts = nullptr)
    {
        // onModal only arms a handler for a sign-in window still to come, so this must be called
        // before the click or action that opens it; the answers are moved into the handler, which
        // runs later.
        onModal<TfmSignIn>([answers = std::move(answers), prompts](TfmSignIn& window) {
            if (prompts != nullptr) {
                prompts->append(window.findChild<QLabel*>(QStringLiteral("laPrompt"))->text());
            }
            for (const Answer& answer : answers) {
                auto& name = *ControlAs<QLineEdit>(window, QStringLiteral("ebName"));
                // The name box is emptied before each answer because a refused answer leaves the
                // window open for the next one.
                name.clear();
                QTest::keyClicks(&name, answer.name);
                QTest::keyClicks(ControlAs<QLineEdit>(window, QStringLiteral("mePassword")),
                                 answer.password);
                ClickButton(window, "btSignIn");
                // A hidden window means the answer was taken; a refused one stays visible and the
                // loop types the next.
                if (!window.isVisible()) {
                    return;
                }
            }
            // Reached when every answer was refused or none was given, as in the "nobody signs in"
            // cases, so the action is then refused.
            ClickButton(window, "btCancel");
        });
    }

    // Kind and operator of every audit event of these kinds, oldest first.
    QStringList events(const QStringList& kinds)
    {
        QStringList found;
        // Each stored row is the two columns joined by '|', so section 0 is the kind; "sign-in
        // refused|olga" matches the kind "sign-in refused".
        for (const QString& row : stored(QStringLiteral("AuditEvents"), {"KIND", "OPERATOR"})) {
            if (kinds.contains(row.section(QLatin1Char('|'), 0, 0))) {
                found.append(row);
            }
        }
        return found;
    }

    // Texts of that kind shown since the first records.
    QStringList since(std::size_t first, const QString& kind) const
    {
        QStringList texts;
        // The caller passes the count of records taken before its action, so only what that action
        // showed is returned.
        const auto& records = m_presenter->records();
        for (std::size_t i = first; i < records.size(); ++i) {
            if (records[i].kind == kind) {
                texts.append(records[i].text);
            }
        }
        return texts;
    }

    // Makes olga the signed-in operator; gate.signIn opens the sign-in window that answerSignIn
    // has just armed.
    void signInOlga(OperatorAccessGate& gate)
    {
        answerSignIn({{QStringLiteral("olga"), QStringLiteral("o1")}});
        ASSERT_TRUE(gate.signIn(nullptr));
    }
};

TEST_F(TicketAccess, AnOperatorPressingCancelIsAskedForASupervisor)
{
    // The lambda reads the setting at each use, so the gate follows Settings.OperatorSignIn as it
    // stands at that moment.
    OperatorAccessGate gate(db(), [] { return Settings.OperatorSignIn; });
    InstallAccessGate(&gate);
    signInOlga(gate);
    ASSERT_EQ(gate.signedIn()->name, QStringLiteral("olga"));

    seedTicket(QStringLiteral("000001"), QStringLiteral("ABC123"), QStringLiteral("I"));
    TfmTicket window(db());
    showAndActivate(window);
    const QString notRight =
        QStringLiteral("The name or the password is not right. Nobody was signed in.");
    struct Case
    {
        const char* what;
        std::vector<Answer> answers;
        QString message; // what the refused answers were told, last first
        bool cancelled;
    };
    // Only the last case gets a Supervisor in: "sam" with "s2" is refused, then "SAM" with "s1" is
    // accepted and the audit names "sam", so the case of the typed name does not matter. The first
    // case gives no answer and sees no message.
    const std::vector<Case> cases = {
        {"nobody signs in", {}, {}, false},
        {"the operator herself",
         {{"olga", "o1"}},
         "olga is an Operator; to cancel a ticket needs a Supervisor or a Manager.",
         false},
        {"a wrong password", {{"sam", "nope"}}, notRight, false},
        {"a name nobody has", {{"nobody", "s1"}}, notRight, false},
        {"the supervisor after a typing slip", {{"sam", "s2"}, {"SAM", "s1"}}, notRight, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t recordsBefore = m_presenter->records().size();
        // Retyped every pass so each case acts on ticket 000001, the one seeded above.
        box(window, "ebTicketNo").clear();
        QTest::keyClicks(&box(window, "ebTicketNo"), QStringLiteral("000001"));
        QStringList prompts;
        answerSignIn(c.answers, &prompts);
        // Yes to the delete question, which the cases expect to be asked only in the last case.
        m_presenter->queueAnswer(true);
        ClickButton(window, "btCancelTicket");
        // Every case, even the one with no answers, shows the prompt exactly once.
        EXPECT_EQ(prompts,
                  QStringList{QStringLiteral("A Supervisor signs in to cancel a ticket.")});
        const QStringList messages = since(recordsBefore, QStringLiteral("message"));
        EXPECT_EQ(messages.value(0), c.message);
        // The question comes only once someone may answer it.
        EXPECT_EQ(since(recordsBefore, QStringLiteral("confirm")).size(), c.cancelled ? 1 : 0);
        EXPECT_EQ(tickets().size(), c.cancelled ? 0 : 1);
    }
    // The cancelled ticket names the supervisor; what follows names olga again.
    EXPECT_EQ(events({QStringLiteral("ticket cancelled")}),
              QStringList{QStringLiteral("ticket cancelled|sam")});
    // The supervisor's sign-in covered the one cancel only; the audit session is back on olga.
    EXPECT_EQ(AuditOperator(db().connectionName()), QStringLiteral("olga"));
    // Worked through: the olga case, the wrong password, the unknown name and sam's slip give the
    // four refusals, each named for olga, who is still signed in; the "nobody signs in" case adds
    // no event, and sam's accepted answer gives the last.
    EXPECT_EQ(events({QStringLiteral("sign-in"), QStringLiteral("sign-in refused")}),
              (QStringList{"sign-in|olga", "sign-in refused|olga", "sign-in refused|olga",
                           "sign-in refused|olga", "sign-in refused|olga", "sign-in|sam"}));
}

TEST_F(TicketAccess, AManualWeighingByAnOperatorIsStoredOnlyForASupervisor)
{
    OperatorAccessGate gate(db(), [] { return Settings.OperatorSignIn; });
    InstallAccessGate(&gate);
    signInOlga(gate);
    Settings.PricingMode.clear(); // weights only: no price is asked for
    TfmTicket window(db());
    showAndActivate(window);
    m_presenter->queueAnswer(false); // CYCLE WEIGH?
    lookUp(window, QStringLiteral("ABC123"), QStringLiteral("New Ticket"));
    auto* manual = ControlAs<QCheckBox>(window, QStringLiteral("ckManualWeighing"));
    QTest::mouseClick(manual, Qt::LeftButton, {}, QPoint(6, manual->height() / 2));
    ASSERT_TRUE(manual->isChecked());
    for (const auto& [name, weight] :
         {std::pair{"ebGross", "32000"}, std::pair{"ebTare", "14200"}}) {
        QLineEdit& weightBox = box(window, name);
        weightBox.selectAll();
        QTest::keyClicks(&weightBox, QLatin1String(weight));
        QTest::keyClick(&weightBox, Qt::Key_Return);
    }
    // Refused, the weighing stays in the window for the supervisor to allow.
    for (const bool supervisorComes : {false, true}) {
        SCOPED_TRACE(supervisorComes ? "the supervisor signs in" : "nobody signs in");
        QStringList prompts;
        // Nobody signs in on the first pass and no ticket is stored; the same weighing, still in
        // the window, is stored once sam signs in on the second.
        answerSignIn(supervisorComes ? std::vector<Answer>{{"sam", "s1"}} : std::vector<Answer>{},
                     &prompts);
        m_presenter->queueAnswer(false); // CONTENTS ONLY?
        ClickButton(window, "btPrintTicket");
        EXPECT_EQ(prompts,
                  QStringList{QStringLiteral("A Supervisor signs in to store a manual weighing.")})
            << m_presenter->texts().join(u'\n').toStdString();
        EXPECT_EQ(tickets().size(), supervisorComes ? 1 : 0);
    }
    // The ticket and the weights typed by hand name the supervisor who allowed them.
    EXPECT_EQ(events({QStringLiteral("ticket stored"), QStringLiteral("manual weighing used")}),
              (QStringList{"manual weighing used|sam", "ticket stored|sam"}));
    // As in the cancel test, the audit session returns to olga after the supervisor's single
    // action.
    EXPECT_EQ(AuditOperator(db().connectionName()), QStringLiteral("olga"));
}

TEST_F(TicketAccess, WithSignInOffNothingIsAskedAndNobodyIsNamed)
{
    // Turned off before the gate is built; the lambda then returns false and the gate asks nobody.
    Settings.OperatorSignIn = false;
    OperatorAccessGate gate(db(), [] { return Settings.OperatorSignIn; });
    InstallAccessGate(&gate);
    seedTicket(QStringLiteral("000001"), QStringLiteral("ABC123"), QStringLiteral("I"));
    TfmTicket window(db());
    showAndActivate(window);
    box(window, "ebTicketNo").clear();
    QTest::keyClicks(&box(window, "ebTicketNo"), QStringLiteral("000001"));
    m_presenter->queueAnswer(true);
    ClickButton(window, "btCancelTicket");
    // With no sign-in window, the queued Yes answers the delete question at once.
    EXPECT_EQ(tickets().size(), 0);
    // The operator column is empty, hence nothing after the bar.
    EXPECT_EQ(events({QStringLiteral("ticket cancelled")}),
              QStringList{QStringLiteral("ticket cancelled|")});
}

TEST_F(TicketAccess, AnOperatorChangingARegisterIsAskedForASupervisor)
{
    OperatorAccessGate gate(db(), [] { return Settings.OperatorSignIn; });
    InstallAccessGate(&gate);
    signInOlga(gate);
    // Only events after this count, so rows added before the loop stay out of the comparison at
    // the end.
    const qsizetype eventsBefore = events({QStringLiteral("register row added")}).size();
    for (const bool supervisorComes : {false, true}) {
        SCOPED_TRACE(supervisorComes ? "the supervisor signs in" : "nobody signs in");
        // A fresh trucks window each pass, so the second pass starts without what the first typed.
        TfmTrucks trucks(db(), nullptr);
        trucks.show();
        QStringList prompts;
        answerSignIn(supervisorComes ? std::vector<Answer>{{"sam", "s1"}} : std::vector<Answer>{},
                     &prompts);
        auto& rego = *ControlAs<QComboBox>(trucks, QStringLiteral("cbRego"));
        rego.setCurrentText(QStringLiteral("NEW1"));
        // Pressing the button asks for a Supervisor; "NEW1" is stored only in the pass where sam
        // signs in.
        ClickButton(trucks, "xpButton1");
        EXPECT_EQ(prompts,
                  QStringList{QStringLiteral("A Supervisor signs in to change a register.")});
        EXPECT_EQ(stored(QStringLiteral("Trucks"), {"REGO"}).contains(QStringLiteral("NEW1")),
                  supervisorComes);
    }
    // Only sam's pass adds a row, so there is one event, named for him.
    EXPECT_EQ(events({QStringLiteral("register row added")}).mid(eventsBefore),
              QStringList{QStringLiteral("register row added|sam")});
}

TEST_F(TicketAccess, TheMainWindowShowsWhoIsSignedInAndSignsOut)
{
    Settings.ScannerPort = QStringLiteral("NONE");
    TfmMain main;
    // Opened with the test server's parameters so the main window works on the fixture's database.
    main.database().open(server().parameters(databaseName()));
    answerSignIn({{QStringLiteral("mia"), QStringLiteral("m1")}});
    // Signs mia in before the window is shown; a false result stops the test here.
    ASSERT_TRUE(main.SignInAtStart());
    main.resize(900, 600);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    EXPECT_TRUE(VisibleTexts(main).contains(QStringLiteral("Operator: mia (Manager)")));
    EXPECT_TRUE(main.action(QStringLiteral("SignOut1"))->isVisible());
    saveScreenshot(main, QStringLiteral("main_window_signed_in"));

    // A Manager opens the operators window without being asked again.
    onModal<TfmOperators>([](TfmOperators& window) { window.accept(); });
    // A watch that cancels any sign-in window; answered() stays false if none appeared. It is
    // reset before the sign-out so it cannot take the sign-in window meant for olga.
    auto notAsked = WhenModal<TfmSignIn>([](TfmSignIn& window) { window.reject(); });
    main.action(QStringLiteral("Operators1"))->trigger();
    EXPECT_FALSE(notAsked->answered());
    notAsked.reset();

    // Signing out asks the next operator at once.
    answerSignIn({{QStringLiteral("olga"), QStringLiteral("o1")}});
    // Signing out opens the sign-in window at once; the answer armed above signs olga in, and the
    // label shows her level.
    main.action(QStringLiteral("SignOut1"))->trigger();
    EXPECT_TRUE(VisibleTexts(main).contains(QStringLiteral("Operator: olga (Operator)")));
    EXPECT_EQ(events({QStringLiteral("sign-in"), QStringLiteral("sign-out")}),
              (QStringList{"sign-in|mia", "sign-out|mia", "sign-in|olga"}));

    // The audit trail is a Manager's: an Operator is asked for one, and
    // without one it stays shut.
    QStringList prompts;
    // With no answers the window is cancelled, and the audit window watched below never opens.
    answerSignIn({}, &prompts);
    auto opened = WhenModal<TfmAudit>([](TfmAudit& window) { window.reject(); });
    main.action(QStringLiteral("AuditTrail1"))->trigger();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("A Manager signs in to view the audit trail.")});
    EXPECT_FALSE(opened->answered());
}

TEST_F(TicketAccess, TheSignInWindowAsATouchScreenShowsIt)
{
    OperatorSignIn check(db());
    // The check asks for the Operator level, and sam, a Supervisor, is accepted by it below.
    TfmSignIn window(
        [&](const QString& name, const QString& password) {
            return check.signIn(name, password, AccessLevel::Operator);
        },
        QStringLiteral("Who is signing in?"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The on-screen keys type into the field last touched.
    QTest::mouseClick(ControlAs<QLineEdit>(window, QStringLiteral("ebName")), Qt::LeftButton);
    for (const char* key : {"btKeyS", "btKeyA", "btKeyM"}) {
        ClickButton(window, key);
    }
    // The keys type capitals, yet the sign-in below still finds "sam".
    EXPECT_EQ(ControlAs<QLineEdit>(window, QStringLiteral("ebName"))->text(),
              QStringLiteral("SAM"));
    const QStringList shown = VisibleTexts(window);
    for (const char* text : {"Sign In", "Who is signing in?", "Name:", "Password:", "Cancel"}) {
        EXPECT_TRUE(shown.contains(QLatin1String(text))) << text;
    }
    saveScreenshot(window, QStringLiteral("sign_in_window"));
    QTest::keyClicks(ControlAs<QLineEdit>(window, QStringLiteral("mePassword")),
                     QStringLiteral("s1"));
    ClickButton(window, "btSignIn");
    ASSERT_TRUE(window.signedIn());
    EXPECT_EQ(window.signedIn()->name, QStringLiteral("sam"));
}

} // namespace
