// Stored password forms and the growing wait after refusals.

#include "access/password_hash.h"
#include "access/refusal_delay.h"

#include <gtest/gtest.h>
#include <vector>

using namespace kv;

namespace {

TEST(PasswordHash, IsSaltedArgon2idAndVerifies)
{
    const QString first = HashPassword(QStringLiteral("Gate42"));
    const QString second = HashPassword(QStringLiteral("Gate42"));
    EXPECT_TRUE(first.startsWith(QStringLiteral("$argon2id$"))) << first.toStdString();
    EXPECT_NE(first, second); // a fresh salt each time
    EXPECT_FALSE(first.contains(QStringLiteral("Gate42")));
    EXPECT_TRUE(PasswordMatches(first, QStringLiteral("Gate42")));
    EXPECT_TRUE(PasswordMatches(second, QStringLiteral("Gate42")));
}

TEST(PasswordHash, Matching)
{
    const QString hashed = HashPassword(QStringLiteral("ab CD;1"));
    struct Case
    {
        QString stored;
        QString typed;
        bool matches;
    };
    // NoPassword matches only itself: typing it against a real hash fails, and any other text
    // against the marker fails.
    const Case cases[] = {
        {hashed, QStringLiteral("ab CD;1"), true},
        {hashed, QStringLiteral("ab cd;1"), false}, // case counts
        {hashed, QStringLiteral("ab CD;"), false},
        {hashed, NoPassword, false},
        {NoPassword, NoPassword, true},
        {NoPassword, QStringLiteral("x"), false},
        // A value that is not one of our stored forms (hand-edited, or an old
        // scrambled text) lets nothing through, not even itself.
        {QStringLiteral("plain"), QStringLiteral("plain"), false},
        {QString(), QString(), false},
        {QStringLiteral("$argon2id$broken"), QStringLiteral("broken"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PasswordMatches(c.stored, c.typed), c.matches)
            << c.stored.toStdString() << " / " << c.typed.toStdString();
    }
}

TEST(PasswordHash, NoPasswordIsStoredAsItsMarker)
{
    // HashPassword leaves the marker as it is, so storing no password keeps the marker rather than
    // a hash of it.
    EXPECT_EQ(HashPassword(NoPassword), NoPassword);
    EXPECT_TRUE(IsNoPassword(NoPassword));
    // A real password's hash is not taken for the marker.
    EXPECT_FALSE(IsNoPassword(HashPassword(QStringLiteral("NILS"))));
}

TEST(RefusalDelay, GrowsToItsLimitPerKindAndStartsAgainAfterTheRightPassword)
{
    std::vector<int> waited;
    RefusalDelay::setWait([&waited](int ms) { waited.push_back(ms); });
    for (int i = 0; i < 6; ++i) {
        RefusalDelay::refused(QStringLiteral("User"));
    }
    RefusalDelay::refused(QStringLiteral("AQIS"));
    // Six refusals for User wait 500, 1000, 2000 and then 4000, doubling until 4000 and staying
    // there. AQIS keeps its own count and starts at 500.
    EXPECT_EQ(waited, (std::vector<int>{500, 1000, 2000, 4000, 4000, 4000, 500}));
    RefusalDelay::accepted(QStringLiteral("User"));
    // accepted starts User's count again, while AQIS, refused once, would next wait 1000.
    EXPECT_EQ(RefusalDelay::nextDelay(QStringLiteral("User")), 500);
    EXPECT_EQ(RefusalDelay::nextDelay(QStringLiteral("AQIS")), 1000);
    // RefusalDelay's counts and wait hook are shared by every test, so both are reset before
    // leaving.
    RefusalDelay::accepted(QStringLiteral("AQIS"));
    RefusalDelay::setWait({});
}

} // namespace
