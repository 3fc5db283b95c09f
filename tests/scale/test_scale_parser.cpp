// The weight parser of the scale poll, fed byte strings as the port delivers them.
#include "scale/scale_models.h"
#include "scale/scale_parser.h"
#include "scale_message_format.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kv;

namespace {

ScaleProfile profileFor(const QString& model)
{
    ScaleProfile profile;
    profile.ModelName = model;
    const ScaleModel* row = FindScaleModel(model);
    if (row) {
        ApplyModelToProfile(*row, profile);
    }
    return profile;
}

// Wraps a C string as bytes. Without an explicit size, QByteArray stops at the first zero byte. A
// negative size, the default, takes the text up to its terminator.
QByteArray bytes(const char* text, qsizetype size = -1)
{
    return size < 0 ? QByteArray(text) : QByteArray(text, size);
}

// One poll: the bytes that arrived on it, and whether ParseReceived must return true for them,
// meaning a weight was published.
struct Tick
{
    QByteArray received;
    bool finished;
};

// One table row. Its ticks are fed in order into the same reading, so whatever stays in the buffer
// carries over from one tick to the next. Only the lines of the last tick are compared.
struct EdgeCase
{
    const char* name;
    const char* model;
    std::vector<Tick> ticks;
    QStringList lastTickLines; // the lines after "Data Read" and "Cumulative Data Read"
    QString latestWeight;
    // What InputBuffer must still hold after the last tick, i.e. what is left waiting for the next
    // poll.
    QString bufferAfter;
};

// Lets gtest print the row's name in failure output instead of a byte dump of the whole struct.
void PrintTo(const EdgeCase& edge, std::ostream* out)
{
    *out << edge.name;
}

class ParserEdgeCases : public ::testing::TestWithParam<EdgeCase>
{
};

// Every tick must give at least the two header lines, the first echoing the received bytes. After
// the loop, the rest of the last tick's lines, the published weight and the leftover buffer are
// compared with the row.
TEST_P(ParserEdgeCases, LinesWeightAndBuffer)
{
    const EdgeCase& edge = GetParam();
    const ScaleProfile profile = profileFor(QString::fromLatin1(edge.model));
    ScaleReading reading;
    // A prior weight shows which rows leave LatestWeight alone ("999" expected) and which
    // overwrite it, even with an empty text.
    reading.LatestWeight = QStringLiteral("999"); // a weight from before
    QStringList lines;
    for (const Tick& tick : edge.ticks) {
        // Cleared on each tick, so that after the loop the list holds only the last tick's output.
        lines.clear();
        EXPECT_EQ(ScaleParser::ParseReceived(tick.received, profile, reading, &lines),
                  tick.finished);
        // ASSERT ends the test here, so at(0) and at(1) below never run on a shorter list.
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.at(0), QStringLiteral("Data Read: ") + QString::fromLatin1(tick.received));
        EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("Cumulative Data Read: ")));
    }
    // mid(2) skips "Data Read" and "Cumulative Data Read". The cumulative line is checked only by
    // its prefix, since its text depends on what was buffered before.
    EXPECT_EQ(lines.mid(2), edge.lastTickLines);
    EXPECT_EQ(reading.LatestWeight, edge.latestWeight);
    EXPECT_EQ(reading.InputBuffer, edge.bufferAfter);
}

// 1001 characters, one more than the 1000 that ExactlyThousandCharactersAreStillSearched shows are
// still searched. With the extra character the buffer is emptied without any line.
const QString garbage1001 = QString(1001, QLatin1Char('x'));

// In SplitOverTwoTicks, the first tick leaves the six bytes "\x02   12" in the buffer and returns
// false. The second tick appends "345 \x03", completing the message; 12345 is published with its
// leading spaces trimmed and the buffer is emptied. Test names come from the lambda at the end, so
// each row name must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tick, ParserEdgeCases,
    ::testing::Values(
        EdgeCase{
            "SplitOverTwoTicks",
            "RINSTROM",
            {{bytes("\x02   12"), false}, {bytes("345 \x03"), true}},
            {"Valid String: \x02   12345 \x03", "Valid Weight:    12345", "Latest Weight: 12345"},
            "12345",
            ""},
        EdgeCase{
            "TwoMessagesInOneReadTheLastWins",
            "RINSTROM",
            {{bytes("\x02   11111 \x03\x02   22222 \x03"), true}},
            {"Valid String: \x02   22222 \x03", "Valid Weight:    22222", "Latest Weight: 22222"},
            "22222",
            ""},
        EdgeCase{
            "LastCompleteMessageWinsOverAPartialOne",
            "RINSTROM",
            {{bytes("\x02   11111 \x03\x02   22"), true}},
            {"Valid String: \x02   11111 \x03", "Valid Weight:    11111", "Latest Weight: 11111"},
            "11111",
            ""},
        EdgeCase{"EndCharTooEarlyWaitsForMore",
                 "RINSTROM",
                 {{bytes("\x02 12\x03"
                         "abcdefghij"),
                   false}},
                 {"ERROR - String not long enough to find start character: \x02 12\x03"
                  "abcdefghij"},
                 "999",
                 "\x02 12\x03"
                 "abcdefghij"},
        EdgeCase{"StartCharOutOfPlaceKeepsTheBuffer",
                 "RINSTROM",
                 {{bytes("X   12345 \x03"), false}},
                 {"ERROR - Start Character not found in expected position: X   12345 \x03"},
                 "999",
                 "X   12345 \x03"},
        EdgeCase{"AndAcceptsUThroughTheSecondStartChar",
                 "AND 4327",
                 {{bytes("US,GS,+0012.34kg\r\n"), true}},
                 // The sign is part of the weight field.
                 {"Valid String: US,GS,+0012.34kg\r\n", "Valid Weight: +0012.34",
                  "Latest Weight: +0012.34"},
                 "+0012.34",
                 ""},
        EdgeCase{"AndWithoutSecondStartCharRefusesU",
                 "AND 4322",
                 {{bytes("US,GS,+0012.34kg\r\n"), false}},
                 {"ERROR - Start Character not found in expected position: US,GS,+0012.34kg\r\n"},
                 "999",
                 "US,GS,+0012.34kg\r\n"},
        EdgeCase{"DigiDs770TakesTextBetweenLineFeedsAndAppendsPoint",
                 "DIGI DS770",
                 {{bytes("\n 12345 \n"), true}},
                 {"Valid String:  12345 ", "Valid Weight:  12345 ", "Latest Weight: 12345."},
                 "12345.",
                 ""},
        EdgeCase{
            "VariableLengthKeepsAtMostTenCharacters",
            "AVERY 8564",
            {{bytes("\x02"
                    "123456789012345\r"),
              true}},
            {"Valid String: 1234567890", "Valid Weight: 1234567890", "Latest Weight: 1234567890"},
            "1234567890",
            ""},
        EdgeCase{"VariableLengthWithoutStartCharWaitsSilently",
                 "AVERY 8564",
                 {{bytes("abc123\r"), false}},
                 {},
                 "999",
                 "abc123"},
        EdgeCase{"ToledoGetsAPointAfterTheLastDigit",
                 "TOLEDO LYNX",
                 {{bytes("\x02    1234 \r"), true}},
                 {"Valid String: \x02    1234 \r", "Valid Weight: 1234 ", "Latest Weight: 1234."},
                 "1234.",
                 ""},
        EdgeCase{"LeadingPointGetsAZero",
                 "RINSTROM",
                 {{bytes("\x02   .1234\x03\x03"), true}},
                 {"Valid String: \x02   .1234\x03\x03", "Valid Weight:    .1234",
                  "Latest Weight: 0.1234"},
                 "0.1234",
                 ""},
        EdgeCase{"NoDigitsPublishesEmptyAndReportsTheFailure",
                 "RINSTROM",
                 {{bytes("\x02   abcde \x03"), true}},
                 {"Valid String: \x02   abcde \x03", "Valid Weight:    abcde",
                  "ERROR in Scale Routine", "Latest Weight: "},
                 "",
                 ""},
        EdgeCase{"GarbageWithoutEndCharIsShownAndDropped",
                 "RINSTROM",
                 {{bytes("ab c\x01\xff"
                         "defgh"),
                   false}},
                 {"ERROR - Cant find End Char:ab[#32]c[#1][#255]defgh"},
                 "999",
                 ""},
        EdgeCase{"OverThousandCharactersEmptiedWithoutALine",
                 "OHAUS",
                 {{garbage1001.toLatin1(), false}},
                 {},
                 "999",
                 ""},
        EdgeCase{"ShorterThanTheMessageWaits",
                 "RINSTROM",
                 {{bytes("\x02   12\x03"), false}},
                 {},
                 "999",
                 "\x02   12\x03"},
        EdgeCase{"VariableLengthWaitsForSixCharacters",
                 "DIGI DS770",
                 {{bytes("\n12\n"), false}},
                 {},
                 "999",
                 "\n12\n"},
        EdgeCase{"OhausCutsByPosition",
                 "OHAUS",
                 {{bytes("\n  1234 kg\r"), true}},
                 {"Valid Raw Weight String: \n  1234 kg\r", "Weight String:   1234",
                  "Latest Weight: 1234"},
                 "1234",
                 ""},
        EdgeCase{"OhausGarbageStaysForTheNextTick",
                 "OHAUS",
                 {{bytes("0123456789ab"), false}},
                 {"ERROR - Cant find End Char:0123456789ab"},
                 "999",
                 "0123456789ab"},
        EdgeCase{"OhausWithoutStartChar",
                 "OHAUS",
                 {{bytes("  1234 kg\r  "), false}},
                 {"Cant find Start Char:   1234 kg\r  "},
                 "999",
                 "  1234 kg\r  "},
        EdgeCase{"MarelTakesTheThirdTabField",
                 "MAREL",
                 {{bytes("S\t1\t    12.5\tkg\t                                 \r\n"), true}},
                 {"Valid Raw Weight String: S\t1\t    12.5\tkg\t                                 "
                  "\r\n",
                  "Weight String:     12.5", "Latest Weight: 12.5"},
                 "12.5",
                 ""},
        EdgeCase{"MarelWithoutUnitKeepsTheCutBuffer",
                 "MAREL",
                 {{bytes("xxxxS\t1\t    12.5\tlb\t                                 \r\n"), false}},
                 {"Valid Raw Weight String: S\t1\t    12.5\tlb\t                                 "
                  "\r\n",
                  "Verify Character not in String: S\t1\t    12.5\tlb\t                         "
                  "        \r\n"},
                 "999",
                 "S\t1\t    12.5\tlb\t                                 \r\n"}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// A 1000-character buffer with no end character is still scanned, reported and emptied. Compare
// OverThousandCharactersEmptiedWithoutALine, where 1001 characters are dropped with no line at
// all.
TEST(ScaleParser, ExactlyThousandCharactersAreStillSearched)
{
    const ScaleProfile profile = profileFor(QStringLiteral("RINSTROM"));
    ScaleReading reading;
    QStringList lines;
    ScaleParser::ParseReceived(QByteArray(1000, 'x'), profile, reading, &lines);
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("ERROR - Cant find End Char:xxx")));
    EXPECT_TRUE(reading.InputBuffer.isEmpty());
}

// With nullptr for the lines, as when the diagnostics are hidden, the weight is still published
// and the buffer cleared.
TEST(ScaleParser, HiddenWindowGetsTheSameResultWithoutLines)
{
    const ScaleProfile profile = profileFor(QStringLiteral("RINSTROM"));
    ScaleReading reading;
    EXPECT_TRUE(ScaleParser::ParseReceived(bytes("\x02   12345 \x03"), profile, reading, nullptr));
    EXPECT_EQ(reading.LatestWeight, QStringLiteral("12345"));
    EXPECT_TRUE(reading.InputBuffer.isEmpty());
}

// The first two members are the buffer and the latest weight, as the checks below show. ReadFailed
// drops the partial message, reports the error, and repeats the weight it kept.
TEST(ScaleParser, FailedReadReportsAndEmptiesTheBuffer)
{
    ScaleReading reading{QStringLiteral("\x02 12"), QStringLiteral("450"), true, {}};
    QStringList lines;
    ScaleParser::ReadFailed(reading, &lines);
    EXPECT_EQ(lines, QStringList({QStringLiteral("ERROR in Scale Routine"),
                                  QStringLiteral("Latest Weight: 450")}));
    EXPECT_TRUE(reading.InputBuffer.isEmpty());
    EXPECT_EQ(reading.LatestWeight, QStringLiteral("450"));
}

// With the catalogue set-up for RANGER 5200, the "M" in the message is not checked. Once a marker
// is set, the same message is reported unstable and Stable goes false, yet its weight is still
// published.
TEST(ScaleParser, StabilityMarkerIsTestedOnlyWhenSet)
{
    ScaleProfile profile = profileFor(QStringLiteral("RANGER 5200"));
    ScaleReading reading;
    QStringList lines;
    const QByteArray moving = bytes("\x02 0001234M\x03");
    ScaleParser::ParseReceived(moving, profile, reading, &lines);
    EXPECT_FALSE(lines.join(QLatin1Char('|')).contains(QStringLiteral("Unstable")));

    // Whether counted from zero or from one, the character at position 10 of the message is not
    // "G", so the check fails.
    profile.StableMarker = QStringLiteral("G");
    profile.StableMarkerPosition = 10;
    lines.clear();
    ScaleParser::ParseReceived(moving, profile, reading, &lines);
    EXPECT_TRUE(lines.contains(QStringLiteral("ERROR - Unstable: \x02 0001234M\x03")));
    EXPECT_FALSE(reading.Stable);
    EXPECT_EQ(reading.LatestWeight, QStringLiteral("0001234")); // published all the same
}

// Every model's own message, as the simulator frames it, gives its weight.
class EveryModel : public ::testing::TestWithParam<QString>
{
};

// For each catalogue model, three copies of the simulator's framed message are parsed in a single
// call. The call must return true, and the published weight must equal what ScaleMessageFormat
// says the parser shows for that raw weight; for example, DIGI DS770 adds a point.
TEST_P(EveryModel, SimulatorMessageParses)
{
    // Dereferenced directly: the parameters come from ScaleModelList, so each name is expected to
    // be found.
    const ScaleModel& model = *FindScaleModel(GetParam());
    const ScaleMessageFormat format(model);
    const ScaleProfile profile = profileFor(model.Name);
    for (const QString& weight :
         {QStringLiteral("1234"), QStringLiteral("-20"), QStringLiteral("0")}) {
        ScaleReading reading;
        // A stream of a few messages, so that the long formats reach their length.
        QByteArray stream;
        for (int i = 0; i < 3; ++i) {
            stream += *format.message(weight, false);
        }
        QStringList lines;
        // On failure, the parser's lines are printed, showing where the stream was refused.
        EXPECT_TRUE(ScaleParser::ParseReceived(stream, profile, reading, &lines))
            << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(reading.LatestWeight, format.publishedWeight(weight));
    }
}

// Test names are the model names with every character other than letters and digits turned into
// "_". For example, "AND 4327" becomes AND_4327 and "CAS PD-1" becomes CAS_PD_1.
INSTANTIATE_TEST_SUITE_P(Catalogue, EveryModel, ::testing::ValuesIn(ScaleModelList().toVector()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             QString name = info.param;
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")),
                                          QStringLiteral("_"));
                             return name.toStdString();
                         });

// The catalogue holds 33 names in sorted order. Lookup is case sensitive, so a lower-case name
// finds nothing.
TEST(ScaleModels, CatalogueIsSortedAndComplete)
{
    const QStringList names = ScaleModelList();
    EXPECT_EQ(names.size(), 33);
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(FindScaleModel(QStringLiteral("toledo sw")), nullptr); // case counts
}

// ApplyModelToProfile overwrites only the fields a model sets. After AND 4327, applying DIGI
// DS480C keeps AltStartChar "U" and MessageLength 18, while VISHAY, which sets AltStartChar empty,
// clears it.
TEST(ScaleModels, UnsetFieldsKeepThePreviousSetUp)
{
    ScaleProfile profile = profileFor(QStringLiteral("AND 4327"));
    ApplyModelToProfile(*FindScaleModel(QStringLiteral("DIGI DS480C")), profile);
    EXPECT_EQ(profile.AltStartChar, QStringLiteral("U")); // DS480C sets none
    EXPECT_EQ(profile.MessageLength, 18);                 // nor a length
    ApplyModelToProfile(*FindScaleModel(QStringLiteral("VISHAY")), profile);
    EXPECT_TRUE(profile.AltStartChar.isEmpty()); // VISHAY sets it empty
}

// ShowControlChars writes the space and control characters as [#code] (space 32, DEL 127) and
// leaves the other printable ones. KeepNumericChars keeps only digits, signs and points.
// DiagnosticDisplayText maps control characters to the Unicode control pictures.
TEST(TextFilters, ShowControlCharsAndKeepNumericChars)
{
    EXPECT_EQ(ShowControlChars(QStringLiteral("A b\x7f~!")), QStringLiteral("A[#32]b[#127]~!"));
    EXPECT_EQ(KeepNumericChars(QStringLiteral("+12.5 kg -x")), QStringLiteral("+12.5-"));
    EXPECT_EQ(DiagnosticDisplayText(QStringLiteral("\x02"
                                                   "12\r\n")),
              QStringLiteral("␂12␍␊"));
}

} // namespace
