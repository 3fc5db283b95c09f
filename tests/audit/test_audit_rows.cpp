// An event's rows side by side and as CSV records, without a database.
#include "audit/audit_comparison_model.h"
#include "audit/audit_csv.h"
#include "db/audit_event_query.h"

#include <QFont>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// One comparison case: before and after are a row as JSON object text, and an empty string stands
// for no row on that side.
struct ComparisonCase
{
    const char* name;
    QString before;
    QString after;
    // "field|before|after|*" with * for a field marked changed
    QStringList expected;
};

// Formats each compared field as field|before|after, appending |* when it is marked changed; an
// unchanged REGO gives "REGO|ABC123|ABC123".
QStringList lines(const std::vector<AuditFieldComparison>& fields)
{
    QStringList shown;
    for (const AuditFieldComparison& field : fields) {
        shown << QStringLiteral("%1|%2|%3%4")
                     .arg(field.field, field.before, field.after,
                          field.changed ? QStringLiteral("|*") : QString());
    }
    return shown;
}

TEST(AuditRows, EveryFieldOfBothRowsIsShownAndOnlyChangesAreMarked)
{
    // Fields are sorted by name in character order, capitals first: REGO, TICKETNO, serial. A row
    // missing on one side marks nothing, but a field missing from an existing row is a change;
    // null shows blank yet differs from an empty text, while null against null does not.
    const std::vector<ComparisonCase> cases = {
        {"a row deleted keeps all of it before",
         R"({"TICKETNO": "000001", "REGO": "ABC123", "serial": 7})",
         {},
         {"REGO|ABC123|", "TICKETNO|000001|", "serial|7|"}},
        {"a row added has all of it after", {}, R"({"NAME": "Clean Fill"})", {"NAME||Clean Fill"}},
        {"a row changed marks what differs",
         R"({"REGO": "ABC123", "TARE": "14200", "STATUS": "I"})",
         R"({"REGO": "ABC123", "TARE": "14900", "STATUS": "C"})",
         {"REGO|ABC123|ABC123", "STATUS|I|C|*", "TARE|14200|14900|*"}},
        {"a field only on one side is a change",
         R"({"A": "1"})",
         R"({"A": "1", "B": "2"})",
         {"A|1|1", "B||2|*"}},
        {"null shows as nothing but differs from a text",
         R"({"A": null, "B": null})",
         R"({"A": "", "B": null})",
         {"A|||*", "B||"}},
        {"figures, truth values and nested values",
         R"({"gross": 32000, "manual": true, "keys": {"Units": "Kg"}, "list": [1, "x"]})",
         R"({"gross": 32000.5, "manual": false, "keys": {"Units": "Tonnes"}, "list": [1, "x"]})",
         {"gross|32000|32000.5|*", "keys|{\"Units\":\"Kg\"}|{\"Units\":\"Tonnes\"}|*",
          "list|[1,\"x\"]|[1,\"x\"]", "manual|true|false|*"}},
        {"no rows at all", {}, {}, {}},
    };
    // Figures keep their JSON form, 32000 without a decimal, and nested objects and lists show as
    // compact JSON compared whole.
    for (const ComparisonCase& comparison : cases) {
        SCOPED_TRACE(comparison.name);
        EXPECT_EQ(lines(CompareAuditRows(comparison.before, comparison.after)),
                  comparison.expected);
    }
}

TEST(AuditRows, TheSideBySideGridShowsChangedFieldsInBold)
{
    // Rows follow the same field order, so REGO is row 0 and TARE row 1; column 0 is the field and
    // columns 1 and 2 the two sides.
    AuditComparisonModel model;
    model.setRows(QStringLiteral(R"({"REGO": "ABC123", "TARE": "14200"})"),
                  QStringLiteral(R"({"REGO": "ABC123", "TARE": "14900"})"));
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Before"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("After"));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("TARE"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("14200"));
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QStringLiteral("14900"));
    // A changed field is bold with a background in all three columns, an unchanged one in none;
    // clear() then empties the grid.
    for (int column = 0; column < 3; ++column) {
        EXPECT_TRUE(model.data(model.index(1, column), Qt::FontRole).value<QFont>().bold());
        EXPECT_TRUE(model.data(model.index(1, column), Qt::BackgroundRole).isValid());
        EXPECT_FALSE(model.data(model.index(0, column), Qt::FontRole).value<QFont>().bold());
        EXPECT_FALSE(model.data(model.index(0, column), Qt::BackgroundRole).isValid());
    }
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

struct CsvCase
{
    const char* name;
    QString reason;
    QByteArray field; // as the record writes it
};

TEST(AuditRows, ACsvRecordQuotesWhatNeedsItAndNothingElse)
{
    // Every field but the reason is fixed, so each case changes only the ninth column of the
    // record.
    AuditEventRow event;
    event.serial = 42;
    event.time = QStringLiteral("2026-12-13 09:30:00");
    event.workstation = QStringLiteral("WEIGH1");
    event.osUser = QStringLiteral("jo");
    event.operatorName = QStringLiteral("ann");
    event.kind = QStringLiteral("ticket cancelled");
    event.number = QStringLiteral("000001");
    event.table = QStringLiteral("Tickets");
    event.before = QStringLiteral(R"({"REGO": "ABC,123"})");
    // A field is quoted only for a comma, a double quote, a line feed or a carriage return, with
    // inner quotes doubled; a leading = or - gets an apostrophe so a spreadsheet does not read it
    // as a formula. Text goes out as UTF-8.
    const std::vector<CsvCase> cases = {
        {"plain", QStringLiteral("wrong truck"), "wrong truck"},
        {"empty", QString(), ""},
        {"a comma", QStringLiteral("late, again"), "\"late, again\""},
        {"quotes doubled", QStringLiteral("said \"no\""), "\"said \"\"no\"\"\""},
        {"a line break", QStringLiteral("one\ntwo"), "\"one\ntwo\""},
        {"a carriage return", QStringLiteral("one\rtwo"), "\"one\rtwo\""},
        {"not taken for a formula", QStringLiteral("=SUM(A1)"), "'=SUM(A1)"},
        {"a minus at the start", QStringLiteral("-5 kg"), "'-5 kg"},
        {"UTF-8", QStringLiteral("Søren’s truck"), QStringLiteral("Søren’s truck").toUtf8()},
    };
    for (const CsvCase& csvCase : cases) {
        SCOPED_TRACE(csvCase.name);
        event.reason = csvCase.reason;
        // The before JSON is quoted for its commas and quotes, the empty after column is written
        // as nothing, and each record ends with CRLF.
        EXPECT_EQ(AuditCsvRecord(event), "42,2026-12-13 09:30:00,WEIGH1,jo,ann,ticket "
                                         "cancelled,000001,Tickets," +
                                             csvCase.field +
                                             ",\"{\"\"REGO\"\": \"\"ABC,123\"\"}\",\r\n");
    }
    // The header names the record's eleven columns in the same order.
    EXPECT_EQ(AuditCsvHeader(),
              "Event,Time,Workstation,OS user,Operator,Kind,Number,Table,Reason,Before,After\r\n");
}

} // namespace
