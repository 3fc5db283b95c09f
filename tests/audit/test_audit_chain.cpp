/*
 * Checks the audit trail's hash chain. Each stored hash must equal AuditEventHash computed from
 * the previous hash and the event's fields, VerifyAuditChain must pass an untouched chain and
 * report the first broken event for each kind of tampering, and CreateMissingAuditTrail must bring
 * the function settings and languages of an older trail up to date. Events are added in bulk
 * through the server function kv_audit_append in one transaction and read back through the
 * AuditFixture helpers.
 */
#include "audit_fixture.h"
#include "db/audit_chain.h"
#include "db/audit_recorder.h"
#include "db/audit_schema.h"

using namespace kv;

namespace {

class AuditChain : public kvtest::AuditFixture
{
protected:
    // Events appended the way the program appends them, each with a row of its own.
    void appendEvents(int count)
    {
        // One statement over generate_series appends `count` events, each with its number padded
        // to six digits (42 becomes "000042") and an AFTER object holding a tab, a non-ASCII
        // character and a backslash, so the hashed text must carry escapes.
        db().inTransaction([&] {
            db().execute(
                QStringLiteral("SELECT \"kv_audit_append\"('ticket reprinted', lpad(n::text, 6, "
                               "'0'), 'Tickets', '', json_build_object('n', n, 'text', "
                               "E'tab\\there ' || chr(233) || ' \\\\ end')::text, '') FROM "
                               "generate_series(1, ?) AS n"),
                {count});
        });
    }
    QString hashOf(qint64 number)
    {
        // The hash is stored as hex text; an event that does not exist gives an empty string.
        return column(QStringLiteral("SELECT \"HASH\" FROM \"AuditEvents\" WHERE serial = ?"),
                      {number})
            .value(0);
    }
};

TEST_F(AuditChain, HashesAreSha256OverThePreviousHashAndTheEventsFields)
{
    AuditRecorder recorder(db());
    db().inTransaction([&] {
        // A quoted non-ASCII name and a two-line reason make the canonical form handle both quotes
        // and line breaks.
        recorder.record({QStringLiteral("sign-in"), QString(), QString(), QString(),
                         AuditJson({{QStringLiteral("name"), QStringLiteral("Zoë \"Z\"")}}),
                         QStringLiteral("two\nlines")});
    });
    const std::vector<kvtest::StoredEvent> stored = events();
    ASSERT_EQ(stored.size(), 1u);
    // AT is read back as whole microseconds since the epoch, the form the fields take for hashing.
    const QStringList at = column(QStringLiteral(
        "SELECT (extract(epoch FROM \"AT\") * 1000000)::bigint FROM \"AuditEvents\""));
    AuditEventFields fields;
    fields.number = 1;
    fields.atMicroseconds = at.value(0).toLongLong();
    fields.workstation = stored[0].workstation;
    fields.osUser = stored[0].osUser;
    fields.databaseRole = stored[0].role;
    fields.clientAddress = stored[0].address;
    fields.kind = QStringLiteral("sign-in");
    // Written as the server stored it, with a space after the colon and escaped quotes; the
    // expected hash only matches this exact text.
    fields.after = QStringLiteral("{\"name\": \"Zoë \\\"Z\\\"\"}");
    fields.reason = QStringLiteral("two\nlines");
    // Event 1 is hashed over an empty previous hash.
    EXPECT_EQ(AuditEventHash({}, fields), hashOf(1).toLatin1());
    EXPECT_EQ(stored[0].after.value(QStringLiteral("name")).toString(),
              QStringLiteral("Zoë \"Z\""));
    EXPECT_TRUE(AuditCanonicalBytes(fields).startsWith("1:1"));
}

TEST_F(AuditChain, AnIntactChainOfAHundredThousandEventsVerifies)
{
    appendEvents(100000);
    // Event 50000's hash is passed as the head written down earlier; since the chain still holds
    // it, headFound must be true, while lastHash must be event 100000's and equal the trail's
    // current head.
    const AuditVerification verified = VerifyAuditChain(db(), hashOf(50000).toLatin1());
    EXPECT_TRUE(verified.intact) << verified.problem.toStdString();
    EXPECT_EQ(verified.events, 100000);
    EXPECT_EQ(verified.lastHash, hashOf(100000).toLatin1());
    EXPECT_EQ(verified.lastHash, AuditChainHead(db()));
    EXPECT_TRUE(verified.headFound);
}

// A tampering to apply and what verification must report after it.
struct TamperCase
{
    const char* name;
    QStringList statements;
    qint64 brokenAt; // 0: the chain itself holds
    bool headFound;  // whether event 100's hash, written down before, is found in what holds
};

TEST_F(AuditChain, EachKindOfTamperingIsFoundAtItsFirstEvent)
{
    // The hash an event would carry after the given one, made as the server makes it.
    const QString forged = QStringLiteral(
        "encode(sha256(decode(p.\"HASH\", 'hex') || convert_to('forged', 'UTF8')), 'hex')");
    // "inserted" shifts every serial above 50 up by 1000, then down by 999, a net gain of one (51
    // becomes 52, 100 becomes 101), and fills the gap at 51 with a forged event linked to event
    // 50's hash. "swapped" moves event 40 through -1 so that no two rows share a serial at any
    // step. Removing the tail leaves a chain that holds, but event 100's hash is gone.
    const std::vector<TamperCase> cases = {
        {"edited",
         {QStringLiteral("UPDATE \"AuditEvents\" SET \"AFTER\" = '{}' WHERE serial = 50")},
         50,
         false},
        {"deleted", {QStringLiteral("DELETE FROM \"AuditEvents\" WHERE serial = 50")}, 50, false},
        {"inserted",
         {QStringLiteral("UPDATE \"AuditEvents\" SET serial = serial + 1000 WHERE serial > 50"),
          QStringLiteral("UPDATE \"AuditEvents\" SET serial = serial - 999 WHERE serial > 1000"),
          QStringLiteral("INSERT INTO \"AuditEvents\" (serial, \"AT\", \"KIND\", \"PREVHASH\", "
                         "\"HASH\") SELECT 51, p.\"AT\", 'forged', p.\"HASH\", %1 FROM "
                         "\"AuditEvents\" p WHERE p.serial = 50")
              .arg(forged)},
         51,
         false},
        {"swapped",
         {QStringLiteral("UPDATE \"AuditEvents\" SET serial = -1 WHERE serial = 40"),
          QStringLiteral("UPDATE \"AuditEvents\" SET serial = 40 WHERE serial = 41"),
          QStringLiteral("UPDATE \"AuditEvents\" SET serial = 41 WHERE serial = -1")},
         40,
         false},
        {"tail removed",
         {QStringLiteral("DELETE FROM \"AuditEvents\" WHERE serial > 90")},
         0,
         false},
    };
    for (const TamperCase& tampering : cases) {
        SCOPED_TRACE(tampering.name);
        // Each case starts from a new trail: the table and its functions are dropped, recreated
        // and given 100 events, and the chain must verify before it is tampered with.
        db().execute(QStringLiteral("DROP TABLE IF EXISTS \"AuditEvents\" CASCADE"));
        db().execute(
            QStringLiteral("DROP FUNCTION IF EXISTS \"kv_audit_append\", "
                           "\"kv_audit_row\", \"kv_audit_truncate\", "
                           "\"kv_audit_refuse\", \"kv_audit_field\", \"kv_ticket_number_retired\", "
                           "\"kv_highest_retired_ticket\" CASCADE"));
        db().inTransaction([&] { CreateMissingAuditTrail(db()); });
        appendEvents(100);
        const QByteArray head = AuditChainHead(db());
        ASSERT_TRUE(VerifyAuditChain(db(), head).intact);
        tamper(tampering.statements);
        const AuditVerification verified = VerifyAuditChain(db(), head);
        EXPECT_EQ(verified.intact, tampering.brokenAt == 0) << verified.problem.toStdString();
        EXPECT_EQ(verified.brokenAt, tampering.brokenAt) << verified.problem.toStdString();
        EXPECT_EQ(verified.headFound, tampering.headFound);
    }
}

} // namespace

// One statement changing many rows adds all its events in one transaction;
// the append function reads the last of them through the key index, not by
// a scan of every event added so far. A trail made before it did gets the
// setting at the next start, and its chain still verifies.
TEST_F(AuditChain, ATrailMadeBeforeReadsItsLastEventThroughTheIndexAfterAStart)
{
    // proconfig holds a function's settings as name=value entries; joined with commas, or empty
    // when there are none.
    const QString config = QStringLiteral(
        "SELECT coalesce(array_to_string(proconfig, ','), '') FROM pg_catalog.pg_proc "
        "WHERE proname = 'kv_audit_append'");
    EXPECT_TRUE(column(config).value(0).contains(QStringLiteral("enable_seqscan=off")));

    // Resetting the setting makes the trail look older; the next CreateMissingAuditTrail must put
    // it back and keep the search path.
    db().execute(QStringLiteral("ALTER FUNCTION \"kv_audit_append\"(text, text, text, text, "
                                "text, text) RESET enable_seqscan"));
    ASSERT_FALSE(column(config).value(0).contains(QStringLiteral("enable_seqscan")));
    db().inTransaction([&] { CreateMissingAuditTrail(db()); });
    EXPECT_TRUE(column(config).value(0).contains(QStringLiteral("enable_seqscan=off")));
    // The search path the function was made with is kept.
    EXPECT_TRUE(column(config).value(0).contains(QStringLiteral("search_path=")));

    // 3000 events added in one statement must still form a chain that verifies.
    appendEvents(3000);
    const QByteArray head = AuditChainHead(db());
    EXPECT_TRUE(VerifyAuditChain(db(), head).intact);
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM \"AuditEvents\"")).value(0),
              QStringLiteral("3000"));
}

// The numbering's reads of deleted numbers keep their plans for the session;
// a trail made when they were plain SQL gets them so at the next start, and
// they answer as before.
TEST_F(AuditChain, ATrailMadeBeforeGetsNumberLookupsThatArePlannedOnce)
{
    // Listed in the order of the function names, so kv_highest_retired_ticket's language comes
    // first.
    const QString languages = QStringLiteral(
        "SELECT string_agg(l.lanname, ',' ORDER BY p.proname) FROM pg_catalog.pg_proc p JOIN "
        "pg_catalog.pg_language l ON l.oid = p.prolang WHERE p.proname IN "
        "('kv_ticket_number_retired', 'kv_highest_retired_ticket')");
    EXPECT_EQ(column(languages).value(0), QStringLiteral("plpgsql,plpgsql"));

    // Plain SQL stubs returning NULL and false stand for the older trail; CreateMissingAuditTrail
    // must replace them with plpgsql versions.
    db().execute(QStringLiteral(
        "CREATE OR REPLACE FUNCTION \"kv_highest_retired_ticket\"(low text, high text) RETURNS "
        "text LANGUAGE sql STABLE AS $f$ SELECT NULL::text $f$"));
    db().execute(QStringLiteral(
        "CREATE OR REPLACE FUNCTION \"kv_ticket_number_retired\"(number text) RETURNS boolean "
        "LANGUAGE sql STABLE AS $f$ SELECT false $f$"));
    db().inTransaction([&] { CreateMissingAuditTrail(db()); });
    EXPECT_EQ(column(languages).value(0), QStringLiteral("plpgsql,plpgsql"));

    // Numbers 000007 and 000012 were deleted; 000009 was only reprinted.
    db().inTransaction([&] {
        db().execute(QStringLiteral(
            "SELECT \"kv_audit_append\"('ticket deleted', n, 'Tickets', 'row', '', '') FROM "
            "unnest(ARRAY['000007', '000012']) AS n"));
        db().execute(QStringLiteral(
            "SELECT \"kv_audit_append\"('ticket reprinted', '000009', 'Tickets', '', 'row', '')"));
    });
    // Of the deleted numbers only 000007 lies between 000000 and 000010; 000012 lies above the
    // range and 000009 was only reprinted.
    EXPECT_EQ(
        column(QStringLiteral("SELECT \"kv_highest_retired_ticket\"('000000', '000010')")).value(0),
        QStringLiteral("000007"));
    EXPECT_EQ(
        column(QStringLiteral("SELECT \"kv_ticket_number_retired\"('000012')::text")).value(0),
        QStringLiteral("true"));
    EXPECT_EQ(
        column(QStringLiteral("SELECT \"kv_ticket_number_retired\"('000009')::text")).value(0),
        QStringLiteral("false"));
}
