// RegisterTable on its own: what a save or delete reports to its caller.

#include "db/database.h"
#include "register_fixture.h"
#include "registers/register_table.h"

using namespace kv;
using namespace kvtest;

namespace {

using RegisterTableTest = RegisterFixture;

// A save returns NothingToSave for an empty name and Added for a new name. For an existing name it
// returns Declined or Overwritten, depending on the queued answer. "ACME" is added as a separate
// name, so names match case-sensitively.
TEST_F(RegisterTableTest, SaveAndRemoveReportWhatTheyDid)
{
    RegisterTable clients(db().tbClients(), ClientsLayout());
    using Save = RegisterTable::SaveResult;
    using Remove = RegisterTable::DeleteResult;
    struct SaveStep
    {
        const char* name;
        const char* city;
        std::optional<bool> answer; // to the overwrite question, when it is asked
        Save result;
    };
    const SaveStep saves[] = {{"", "Ashby", {}, Save::NothingToSave},
                              {"Acme", "Ashby", {}, Save::Added},
                              {"Acme", "Barton", false, Save::Declined},
                              {"Acme", "Colby", true, Save::Overwritten},
                              {"ACME", "Dunmore", {}, Save::Added}};
    // This counts the queued answers. The confirm texts must grow by exactly one for each step
    // that has an answer, which shows that the other steps ask nothing.
    qsizetype questions = 0;
    for (const SaveStep& step : saves) {
        SCOPED_TRACE(step.city);
        if (step.answer) {
            m_presenter->queueAnswer(*step.answer);
            ++questions;
        }
        EXPECT_EQ(clients.save({{QStringLiteral("NAME"), QLatin1String(step.name)},
                                {QStringLiteral("CITY"), QLatin1String(step.city)}}),
                  step.result);
        EXPECT_EQ(m_presenter->textsOf(QStringLiteral("confirm")).size(), questions);
    }
    const std::optional<RegisterRecord> acme = clients.find(QStringLiteral("Acme"));
    ASSERT_TRUE(acme.has_value());
    // Only the confirmed overwrite changed the city; the declined "Barton" was never stored.
    EXPECT_EQ(acme->value(QStringLiteral("CITY")), QStringLiteral("Colby"));
    // ACCOUNT was never given in any save, so it reads empty.
    EXPECT_EQ(acme->value(QStringLiteral("ACCOUNT")), QString());
    EXPECT_FALSE(clients.find(QStringLiteral("acme")).has_value());

    // "acme" matches no row and gives NotFound. The first "Acme" removal is declined; the second
    // deletes it.
    const std::tuple<const char*, bool, Remove> removals[] = {{"acme", true, Remove::NotFound},
                                                              {"Acme", false, Remove::Declined},
                                                              {"Acme", true, Remove::Deleted}};
    for (const auto& [name, answer, result] : removals) {
        m_presenter->queueAnswer(answer);
        EXPECT_EQ(clients.remove(QLatin1String(name)), result) << name;
    }
    // After "Acme" is deleted, the separate "ACME" row is all that is left.
    EXPECT_EQ(clients.selectAll(), QStringList{QStringLiteral("ACME")});
}

} // namespace
