// How the program tells, from its arguments alone, what a start is asked to do.
#include "app/start_mode.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Each case pairs the arguments after the program's name with the mode expected and a piece of
// text the refusal reason must contain; an empty piece is contained in any text, so for cases that
// are not refused the contains check always passes and the emptiness check below does the work.
struct ModeCase
{
    QStringList arguments; // after the program's name
    StartMode mode;
    const char* problem; // part of the reason for a refusal
};

// Runs every case through ChooseStartMode with "kelvamoran" put in front as the program's name, so
// the cases list only what follows it.
void expectChoices(const std::vector<ModeCase>& cases)
{
    for (const ModeCase& c : cases) {
        // The trace names a failing case by its arguments joined with spaces, e.g. "--backup
        // /tmp/b"; a case with no arguments shows an empty trace.
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const StartChoice choice =
            ChooseStartMode(QStringList{QStringLiteral("kelvamoran")} + c.arguments);
        EXPECT_EQ(choice.mode, c.mode);
        // The full reason is streamed on failure, so a mismatch shows the whole message and not
        // just the expected fragment.
        EXPECT_TRUE(choice.problem.contains(QLatin1String(c.problem)))
            << choice.problem.toStdString();
        // Ties the reason to the mode: a refusal must carry a reason and every other mode must
        // carry none.
        EXPECT_EQ(choice.problem.isEmpty(), c.mode != StartMode::Refused);
    }
}

TEST(StartMode, TheNormalStartTakesItsOwnArgumentsAndTheWindowSystems)
{
    // "TEST" and any argument holding "IP" are the program's own, in either order. Qt's
    // window-system options pass as a normal start whether they have one dash or two and whether
    // their values are separate arguments or follow "=". "-reverse" is taken with no value.
    expectChoices({
        {{}, StartMode::Windows, ""},
        {{"TEST"}, StartMode::Windows, ""},
        {{"IP192.168.1.20"}, StartMode::Windows, ""},
        {{"TEST", "IPserver"}, StartMode::Windows, ""},
        {{"IPserver", "TEST"}, StartMode::Windows, ""}, // no wait, but a start all the same
        {{"xIP10.0.0.1"}, StartMode::Windows, ""},      // the connection reads "IP" anywhere
        {{"-platform", "offscreen"}, StartMode::Windows, ""},
        {{"--platform", "offscreen", "-reverse"}, StartMode::Windows, ""},
        {{"-style=fusion", "-geometry", "800x600+0+0"}, StartMode::Windows, ""},
    });
}

TEST(StartMode, AnythingNoModeTakesIsRefused)
{
    // Refused here are misspelt and unknown dash options, bare words, a second word after TEST,
    // "-platform" with its value missing, an option foreign to the chosen mode, two modes at once,
    // and a value given to --set-supervisor-password. Each expected reason is only a part of the
    // full message.
    expectChoices({
        {{"--site-publsh"}, StartMode::Refused, "Unknown option: --site-publsh"},
        {{"--backpu", "/tmp/b"}, StartMode::Refused, "Unknown option: --backpu"},
        {{"-x"}, StartMode::Refused, "Unknown option: -x"},
        {{"build"}, StartMode::Refused, "Unexpected argument: build"},
        {{"test"}, StartMode::Refused, "Unexpected argument: test"},
        {{"TEST", "extra"}, StartMode::Refused, "Unexpected argument: extra"},
        {{"-platform"}, StartMode::Refused, "needs a value"},
        {{"--backup", "/tmp/b", "--verbose"}, StartMode::Refused, "Unknown option: --verbose"},
        {{"--restore", "Tickets.bak", "more.bak"}, StartMode::Refused, "Unexpected argument"},
        {{"--backup", "/a", "--restore", "b.bak"}, StartMode::Refused, "one --backup"},
        {{"--set-supervisor-password", "secret"}, StartMode::Refused, "no other argument"},
    });
}

TEST(StartMode, ModesAreFoundWhereverTheyStand)
{
    // A mode wins wherever it stands: --help beats an earlier --report. A report with an unknown
    // option is still Report, because the report refuses its own options later. --backup with no
    // folder and --hq-remove-site with no name are also accepted here, since their commands report
    // what is missing.
    expectChoices({
        {{"--help"}, StartMode::Help, ""},
        {{"-h"}, StartMode::Help, ""},
        {{"--report", "goods", "--help"}, StartMode::Help, ""},
        {{"--version"}, StartMode::Version, ""},
        {{"--report", "goods", "--from", "2026-01-01"}, StartMode::Report, ""},
        {{"--report=goods", "--bogus"}, StartMode::Report, ""}, // the report refuses its own
        {{"IPserver", "--backup", "/tmp/b"}, StartMode::BackupOrRestore, ""},
        {{"--restore", "Tickets.bak"}, StartMode::BackupOrRestore, ""},
        {{"--backup"}, StartMode::BackupOrRestore, ""}, // the command names what is missing
        {{"--set-supervisor-password"}, StartMode::SetSupervisorPassword, ""},
        {{"--site-publish"}, StartMode::HeadOffice, ""},
        {{"IPserver", "--hq-sites"}, StartMode::HeadOffice, ""},
        {{"--hq-add-site", "north", "--conninfo", "host=x"}, StartMode::HeadOffice, ""},
        {{"--hq-remove-site"}, StartMode::HeadOffice, ""}, // the command names what is missing
    });
}

TEST(StartMode, UsageNamesEveryModeAndEveryExitStatus)
{
    const QString usage = UsageText();
    // The words are matched literally, placeholders included, so "--backup FOLDER", "IP<address>"
    // and "--site NAME|all" must appear exactly so in the usage, as must the settings variable and
    // the exit status section.
    const QStringList words{"--report",
                            "--from",
                            "--to",
                            "--client",
                            "--product",
                            "--summary",
                            "--csv",
                            "--pdf",
                            "--backup FOLDER",
                            "--restore FILE",
                            "--set-supervisor-password",
                            "--help",
                            "--version",
                            "TEST",
                            "IP<address>",
                            "KELVAMORAN_SETTINGS",
                            "Exit status",
                            "3 ran",
                            "--site NAME|all",
                            "--site-publish",
                            "--hq-add-site NAME --conninfo CONNINFO",
                            "--hq-sites",
                            "--hq-remove-site NAME"};
    for (const QString& word : words) {
        // The streamed word names the one the usage lacks.
        EXPECT_TRUE(usage.contains(word)) << word.toStdString();
    }
}

} // namespace
