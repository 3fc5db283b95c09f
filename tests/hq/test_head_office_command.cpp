// The head-office commands' arguments, site names, and how a site's
// connection string is shown and quoted; no server needed.
#include "core/errors.h"
#include "db/database.h"
#include "hq/head_office_command.h"
#include "hq/site_connection.h"
#include "hq/site_name.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The cases fall into two groups. Status 2 is for arguments refused before any connection is
// tried. Status 1 is for arguments that are accepted but then fail because the opener hands back
// no database. The opener lambda records whether it was reached.
TEST(HeadOfficeCommand, RefusesWhatItCannotHonourBeforeConnecting)
{
    struct Case
    {
        QStringList arguments;
        int status;
    };
    // For example, "--hq-add-site north" with no --conninfo gives 2, while the same with
    // "--conninfo host=x" reaches the opener and gives 1. A repeated --conninfo, --conninfo on
    // --hq-sites, an unknown option or two IP arguments are also refused with 2.
    const std::vector<Case> cases{
        {{"--hq-add-site", "north"}, 2},
        {{"--hq-add-site"}, 2},
        {{"--hq-remove-site"}, 2},
        {{"--hq-sites", "--conninfo", "host=x"}, 2},
        {{"--hq-sites", "--site-publish"}, 2},
        {{"--hq-sites", "--bogus"}, 2},
        {{"--hq-sites", "IP10.0.0.1", "IP10.0.0.2"}, 2},
        {{"--hq-add-site", "north", "--conninfo", "a", "--conninfo", "b"}, 2},
        {{"--hq-sites"}, 1},
        {{"--site-publish", "IP10.0.0.1"}, 1},
        {{"--hq-add-site", "north", "--conninfo", "host=x"}, 1},
    };
    for (const Case& c : cases) {
        bool opened = false;
        const int status = RunHeadOfficeCommand(
            QStringList{QStringLiteral("kelvamoran")} + c.arguments, [&](const QStringList&) {
                opened = true;
                return std::unique_ptr<Database>();
            });
        EXPECT_EQ(status, c.status) << c.arguments.join(QLatin1Char(' ')).toStdString();
        // Only arguments it takes get as far as the connection (which fails here).
        EXPECT_EQ(opened, c.status == 1) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
    // A setting the connection cannot read fails the command; it does not end the program.
    EXPECT_EQ(RunHeadOfficeCommand({"kelvamoran", "--hq-sites"},
                                   [](const QStringList&) -> std::unique_ptr<Database> {
                                       throw Error(QStringLiteral("'54x2' is not a number"));
                                   }),
              1);
    // IsHeadOfficeCommand only tells whether the arguments name a head-office command; "--report"
    // does not.
    EXPECT_TRUE(IsHeadOfficeCommand({"kelvamoran", "--hq-sites"}));
    EXPECT_FALSE(IsHeadOfficeCommand({"kelvamoran", "--report", "goods"}));
}

TEST(HeadOfficeCommand, SiteNamesAreStrict)
{
    // The longest good name has 30 characters and the bad list holds the same with 31. Upper case,
    // a leading digit or underscore, a hyphen, a space, a quote, an empty name and "all" are each
    // refused.
    for (const char* good : {"north", "a", "site_2", "abcdefghijklmnopqrstuvwxyz1234"}) {
        EXPECT_TRUE(SiteNameProblem(QLatin1String(good)).isEmpty()) << good;
    }
    for (const char* bad : {"", "North", "2nd", "_x", "a-b", "a b", "all", "x\"y",
                            "abcdefghijklmnopqrstuvwxyz12345"}) {
        EXPECT_FALSE(SiteNameProblem(QLatin1String(bad)).isEmpty()) << bad;
    }
    // SiteOfDatabase undoes SiteDatabaseName for a valid site. It returns empty for a site part
    // that is not a valid name, and for a database that is not a site database.
    EXPECT_EQ(SiteOfDatabase(SiteDatabaseName(QStringLiteral("north"))), QStringLiteral("north"));
    EXPECT_TRUE(SiteOfDatabase(QStringLiteral("kelvamoran_site_Bad")).isEmpty());
    EXPECT_TRUE(SiteOfDatabase(QStringLiteral("Kelvamoran")).isEmpty());
}

TEST(HeadOfficeCommand, ConnectionStringsAreShownWithoutTheirPasswordAndQuotedWhole)
{
    // The password itself holds a quote, yet no part of it may appear in what is shown, while host
    // and user stay visible.
    const QString shown = ConninfoForDisplay(
        QStringLiteral("host=10.1.2.3 port=5433 dbname=Kelvamoran user=kvhq password=s3cret'x"));
    EXPECT_FALSE(shown.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(shown.contains(QStringLiteral("host=10.1.2.3")));
    EXPECT_TRUE(shown.contains(QStringLiteral("user=kvhq")));
    try {
        // A key with no "=" cannot be read, and the resulting error must not echo the word
        // password.
        ConninfoForDisplay(QStringLiteral("host=x password"));
        ADD_FAILURE() << "an unreadable string was taken";
    } catch (const Error& error) {
        EXPECT_FALSE(error.message().contains(QStringLiteral("password")));
    }
    // A single quote is doubled and a backslash is kept as it is. A NUL character cannot be
    // quoted, so it throws.
    EXPECT_EQ(QuoteLiteral(QStringLiteral("a'b")), QStringLiteral("'a''b'"));
    EXPECT_EQ(QuoteLiteral(QStringLiteral("x\\'; DROP")), QStringLiteral("'x\\''; DROP'"));
    EXPECT_THROW(QuoteLiteral(QStringLiteral("a") + QChar(u'\0')), Error);
}

} // namespace
