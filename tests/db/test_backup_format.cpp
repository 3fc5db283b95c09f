/*
 * Checks the backup file format from end to end. It covers the Windows-1252 conversion, the header
 * of column names and type codes, the encoder that turns PostgreSQL COPY text rows into file
 * lines, the decoder that turns file lines back into COPY rows, and the line reader that splits a
 * file into lines. Fixtures write the separator as '|', and vt() swaps in the real byte, so every
 * line literal reads as fields. sampleHeader() gives the header that the encoder, decoder and
 * server-type tests share: five names but only four type codes.
 */
#include "core/errors.h"
#include "db/backup_header.h"
#include "db/backup_line_reader.h"
#include "db/backup_row_decoder.h"
#include "db/backup_row_encoder.h"
#include "db/windows_1252.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Vertical tab, code 11, is the separator of the sample header; the parser also takes TAB, as the
// tabs case shows.
const char VT = '\x0B';

// Every '|' in the text becomes VT, so a fixture value can never hold a literal '|'.
QByteArray vt(const char* text)
{
    QByteArray bytes(text);
    bytes.replace('|', VT);
    return bytes;
}

BackupHeader sampleHeader()
{
    // The fifth name, serial, has no type code, so it gets an empty code and the Character kind.
    return BackupHeader::parse(vt("NAME|NOTES|AMOUNT|PAID|serial|"), vt("20|M|N|B|"));
}

TEST(BackupFormat, EveryCodePageByteSurvivesDecodingAndEncoding)
{
    QByteArray all;
    // All 256 byte values are used, so every code page position is decoded and encoded again, and
    // lossless must come back true.
    for (int byte = 0; byte < 256; ++byte) {
        all.append(static_cast<char>(byte));
    }
    bool lossless = false;
    EXPECT_EQ(EncodeWindows1252(DecodeWindows1252(all), &lossless), all);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(DecodeWindows1252("\x80\xE9\x9F"), QStringLiteral(u"€éŸ"));
    // Neither ā nor the emoji has a Windows-1252 byte. Each becomes one '?', the emoji too
    // although it is two UTF-16 units, and lossless turns false.
    EXPECT_EQ(EncodeWindows1252(QStringLiteral(u"aā😀"), &lossless), QByteArray("a??"));
    EXPECT_FALSE(lossless);
}

TEST(BackupFormat, TypeCodesFollowTheServerTypes)
{
    // A character varying length becomes the length itself, text becomes M, every numeric or
    // floating type becomes N and boolean becomes B. Integer, date and unbounded character varying
    // get an empty code.
    const std::pair<const char*, const char*> cases[] = {{"character varying(40)", "40"},
                                                         {"boolean", "B"},
                                                         {"text", "M"},
                                                         {"numeric(10,0)", "N"},
                                                         {"numeric", "N"},
                                                         {"double precision", "N"},
                                                         {"real", "N"},
                                                         {"integer", ""},
                                                         {"character varying", ""},
                                                         {"date", ""}};
    for (const auto& [type, code] : cases) {
        EXPECT_EQ(BackupHeader::TypeCodeFor(QLatin1String(type)), QLatin1String(code)) << type;
    }
}

TEST(BackupFormat, HeaderReadsNamesUpToTheFirstEmptyFieldAndTheirKinds)
{
    const BackupHeader header = sampleHeader();
    EXPECT_EQ(header.separator(), VT);
    ASSERT_EQ(header.columns().size(), 5u);
    const BackupColumnKind kinds[] = {BackupColumnKind::Character, BackupColumnKind::Memo,
                                      BackupColumnKind::Number, BackupColumnKind::Boolean,
                                      BackupColumnKind::Character};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(header.columns()[i].kind, kinds[i]) << i;
    }
    EXPECT_EQ(header.columnLine(), vt("NAME|NOTES|AMOUNT|PAID|serial|"));
    EXPECT_EQ(header.typeLine(), vt("20|M|N|B|"));

    // The separator is taken from the name line, here TAB. Names stop at the first empty field, so
    // C after the double TAB is dropped and only A and B remain.
    const BackupHeader tabs = BackupHeader::parse("A\tB\t\tC\t", "5\t6");
    EXPECT_EQ(tabs.separator(), '\t');
    ASSERT_EQ(tabs.columns().size(), 2u);
    EXPECT_EQ(tabs.columns()[1].typeCode, QStringLiteral("6"));
}

TEST(BackupFormat, ServerTypesOfRestoredColumns)
{
    const BackupHeader header = sampleHeader();
    const char* expected[] = {"character varying(20)", "text", "numeric", "boolean",
                              "serial NOT NULL"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(BackupHeader::ServerTypeFor(header.columns()[i]), QLatin1String(expected[i]));
    }
    // An empty type code on a column not named serial gives unbounded character varying, unlike
    // the serial column above.
    BackupColumn other{QStringLiteral("WHEN"), QString(), BackupColumnKind::Character};
    EXPECT_EQ(BackupHeader::ServerTypeFor(other), QStringLiteral("character varying"));
}

TEST(BackupFormat, DamagedHeadersAreRefused)
{
    QByteArray many;
    for (int i = 0; i < 500; ++i) {
        many += "C" + QByteArray::number(i) + VT;
    }
    // Each pair must throw: a type code carrying SQL text, a trailing space, a zero length, a
    // length one past 10 × 1024 × 1024, a length that overflows, a leading empty name, an empty
    // header, and 500 columns.
    const std::pair<QByteArray, QByteArray> cases[] = {{vt("NAME|"), vt("2); DROP TABLE x; --")},
                                                       {vt("NAME|"), vt("20 ")},
                                                       {vt("NAME|"), vt("0")},
                                                       {vt("NAME|"), vt("10485761")},
                                                       {vt("NAME|"), vt("99999999999999999999")},
                                                       {vt("|NAME|"), vt("20")},
                                                       {QByteArray(), QByteArray()},
                                                       {many, QByteArray()}};
    for (const auto& [names, types] : cases) {
        EXPECT_THROW(BackupHeader::parse(names, types), Error) << names.constData();
    }
    // This cuts the text just before "C499", which leaves C0 to C498, each followed by VT. So 499
    // columns are accepted where 500 were refused.
    many.chop(many.size() - many.lastIndexOf("C499"));
    EXPECT_EQ(BackupHeader::parse(many, QByteArray()).columns().size(), 499u);
}

struct EncodeCase
{
    const char* copyRow;     // as COPY sends it
    QByteArray line;         // as written to the file
    int notes;               // values reported as changed
    const char* noteSnippet; // part of the note text
};

TEST(BackupFormat, RowsAreWrittenWithTheirValuesChangedOnlyWhereTheFileCannotCarryThem)
{
    // t and f become True and False, and \N becomes an empty field. A CR LF pair inside a value is
    // carried as bytes 3 and 2. A lone line break, the separator or a literal byte 2 or 3 becomes
    // a space, and a character outside Windows-1252 becomes '?'; each is counted and noted.
    // Literals are split after \x escapes because a hex escape swallows a following hex digit such
    // as 'b'.
    const EncodeCase cases[] = {
        {"Anna\ta\\r\\nb\t12.50\tt\t7\n",
         vt("Anna|a\x03\x02"
            "b|12.50|True|7|\r\n"),
         0, ""},
        {"\\N\t\\N\t\\N\tf\t8\n", vt("|||False|8|\r\n"), 0, ""},
        {"M\xC3\xBCller \xE2\x82\xAC\t\\\\x\t1\t\\N\t9\n", vt("M\xFCller \x80|\\x|1||9|\r\n"), 0,
         ""},
        {"two\\nlines\t\t\t\t1\n", vt("two lines||||1|\r\n"), 1,
         "row 1, column NAME: a line break was written as a space"},
        {"a\\vb\t\t\t\t1\n", vt("a b||||1|\r\n"), 1,
         "the separator (code 11) was written as a space"},
        {"a\\002b\t\t\t\t1\n", vt("a b||||1|\r\n"), 1, "code 2 or 3"},
        {"\xC4\x81\t\t\t\t1\n", vt("?||||1|\r\n"), 1, "outside Windows-1252 were written as \"?\""},
    };
    for (const EncodeCase& c : cases) {
        // Each case gets a fresh encoder, so the row numbering starts at 1 and changedValues
        // counts only this case.
        BackupRowEncoder encoder(QStringLiteral("Accounts"), sampleHeader());
        QByteArray out;
        encoder.encode(c.copyRow, out);
        EXPECT_EQ(out, c.line) << c.copyRow;
        EXPECT_EQ(encoder.changedValues(), c.notes) << c.copyRow;
        if (c.notes > 0) {
            ASSERT_EQ(encoder.notes().size(), 1);
            EXPECT_TRUE(encoder.notes().front().contains(QLatin1String(c.noteSnippet)))
                << encoder.notes().front().toStdString();
            EXPECT_TRUE(encoder.notes().front().startsWith(QLatin1String("Table Accounts, row 1")));
        }
    }
}

TEST(BackupFormat, NotesStayBoundedWhileEveryChangeIsCounted)
{
    BackupRowEncoder encoder(QStringLiteral("Accounts"), sampleHeader());
    QByteArray out;
    // The same lone line break is encoded a thousand times: each one is counted, but the notes
    // stop at MaxNotes.
    for (int i = 0; i < 1000; ++i) {
        encoder.encode("a\\nb\t\t\t\t1\n", out);
    }
    EXPECT_EQ(encoder.changedValues(), 1000);
    EXPECT_EQ(encoder.notes().size(), BackupRowEncoder::MaxNotes);
}

struct DecodeCase
{
    QByteArray line;
    const char* copyRow;
};

TEST(BackupFormat, LinesBecomeServerRows)
{
    // NAME, NOTES, AMOUNT, PAID; serial is never sent.
    const BackupRowDecoder decoder(sampleHeader(), {0, 1, 2, 3});
    // Empty NAME and NOTES go out as empty strings, while empty AMOUNT and PAID go out as \N.
    // Backslash and TAB are escaped for COPY, and Windows-1252 becomes UTF-8. Only True or False
    // is a boolean, so "true" is sent as \N.
    const DecodeCase cases[] = {
        {vt("Anna|a\x03\x02"
            "b|12.50|True|7|"),
         "Anna\ta\\r\\nb\t12.50\tt\n"},
        {vt("||||7"), "\t\t\\N\t\\N\n"}, // the trailing separator may be missing
        {vt("M\xFC\x80|x\\y\tz||False||"), "M\xC3\xBC\xE2\x82\xAC\tx\\\\y\\tz\t\\N\tf\n"},
        {vt("a|b|1|true|2|"), "a\tb\t1\t\\N\n"},
    };
    for (const DecodeCase& c : cases) {
        QByteArray out;
        decoder.decode(c.line, out);
        EXPECT_EQ(out, QByteArray(c.copyRow)) << c.line.constData();
    }
    // These are refused: two fields for five columns, six fields, and a raw CR LF inside a value.
    for (const QByteArray& damaged : {vt("a|b|"), vt("a|b|c|d|e|f|"), vt("a|b\r\nc|d|e|")}) {
        QByteArray out;
        EXPECT_THROW(decoder.decode(damaged, out), Error) << damaged.constData();
    }
}

TEST(BackupFormat, LineReaderSplitsLinesAndSeesAnUnfinishedLastLine)
{
    // An LF ends a line, and a CR before it is dropped; the "\r\n" after "two\n" is an empty line.
    QByteArray data = "one\r\ntwo\n\r\n";
    // A 3 MB line is still accepted under the reader's default limit.
    const QByteArray longLine(3 * 1024 * 1024, 'x');
    data += longLine + "\r\nlast";
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    BackupLineReader reader(buffer);
    const std::pair<QByteArray, bool> expected[] = {
        {"one", true}, {"two", true}, {"", true}, {longLine, true}, {"last", false}};
    for (const auto& [text, complete] : expected) {
        QByteArrayView line;
        bool terminated = false;
        ASSERT_TRUE(reader.next(line, terminated));
        EXPECT_EQ(line.toByteArray(), text);
        EXPECT_EQ(terminated, complete);
    }
    QByteArrayView line;
    bool terminated = false;
    // After the unfinished last line, next() returns false; five lines were counted and every byte
    // was consumed.
    EXPECT_FALSE(reader.next(line, terminated));
    EXPECT_EQ(reader.lineNumber(), 5);
    EXPECT_EQ(reader.bytesRead(), data.size());
}

TEST(BackupFormat, LineReaderRefusesALineLongerThanItsLimit)
{
    // A file with no line ends at all must not be read into memory whole.
    QByteArray data = "short\n" + QByteArray(5 * 1024 * 1024, 'x');
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // With a 2 MB limit, the reader must throw on the second line instead of buffering all 5 MB.
    BackupLineReader reader(buffer, 2 * 1024 * 1024);
    QByteArrayView line;
    bool terminated = false;
    ASSERT_TRUE(reader.next(line, terminated));
    EXPECT_EQ(line.toByteArray(), "short");
    try {
        reader.next(line, terminated);
        ADD_FAILURE() << "a 5 MB line was read";
    } catch (const Error& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Line 2 of the file is longer")))
            << error.message().toStdString();
    }
}

} // namespace
