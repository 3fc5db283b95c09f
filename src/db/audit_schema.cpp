/*
 * Builds the audit trail in the database: an append-only table, its indexes, the functions that
 * write it and the triggers that call them, as statements that CreateMissingAuditTrail runs in
 * order. A change to an audited table fires a deferred row trigger that classifies it and calls
 * kv_audit_append, which locks the chain, reads the last event and inserts the next with a hash
 * over the previous hash and the canonical bytes. The program marks its sessions with kelvamoran
 * settings; without kelvamoran.audited set to '1', a change is recorded as done outside, with
 * workstation, OS user and operator left empty. Each run also upgrades older trails and adds
 * missing triggers.
 */
#include "audit_schema.h"

#include "database.h"
#include "quote_identifier.h"
#include "schema.h"
#include "sql_query.h"

namespace kv {

namespace {

// The hashed bytes of an event: each field as its UTF-8 length, ':' and the
// field, in column order; the time as microseconds since 1970 (UTC).
const char* const CanonicalExpression =
    "\"kv_audit_field\"(e.serial::text) || "
    "\"kv_audit_field\"(((extract(epoch FROM e.\"AT\") * 1000000)::bigint)::text) || "
    "\"kv_audit_field\"(e.\"WORKSTATION\") || \"kv_audit_field\"(e.\"OSUSER\") || "
    "\"kv_audit_field\"(e.\"OPERATOR\") || \"kv_audit_field\"(e.\"DBROLE\") || "
    "\"kv_audit_field\"(e.\"CLIENTADDR\") || \"kv_audit_field\"(e.\"KIND\") || "
    "\"kv_audit_field\"(e.\"NUMBER\") || \"kv_audit_field\"(e.\"TABLENAME\") || "
    "\"kv_audit_field\"(e.\"BEFORE\") || \"kv_audit_field\"(e.\"AFTER\") || "
    "\"kv_audit_field\"(e.\"REASON\")";

// The chain's last event is read through the key index even while the
// planner believes the table small: one statement changing many rows adds
// all its events in one transaction, and a scan for each would make it
// take time growing with the square of the rows.
const char* const AppendPlanning = "SET enable_seqscan = off";
// pg_proc stores a function's settings as name=value without spaces, so the check in
// planAppendsThroughTheIndex compares against this form, which must stay in step with
// AppendPlanning.
const char* const AppendPlanningEntry = "enable_seqscan=off"; // as pg_proc lists it

// With a fixed search_path, ending in pg_temp, names inside these functions resolve to pg_catalog
// and the schema, not to whatever path the calling session has set.
QString definerClause(const QString& schema)
{
    // Functions that write the table run as its owner, so a workstation role
    // may add events through them but never write the table itself.
    return QStringLiteral("SECURITY DEFINER SET search_path = pg_catalog, %1, pg_temp")
        .arg(QuoteIdentifier(schema));
}

// Ticket numbering reads the deleted numbers through these, so a role that
// may not read the events still numbers tickets. PL/pgSQL keeps their plans
// for the session; a plain SQL function is planned again at every save.
QStringList RetiredNumberFunctions(const QString& schema, bool replace)
{
    // Replacing is for upgrading an older trail; a new trail creates the functions.
    const QString create = replace ? QStringLiteral("CREATE OR REPLACE") : QStringLiteral("CREATE");
    const QString definer = definerClause(schema);
    const QString table = QuoteIdentifier(AuditTable);
    // A deleted ticket's event has AFTER '' and so matches the partial index; numbers compare as
    // text, so "99" sorts above "100", and the highest-number lookup is reliable only between
    // numbers of equal width.
    return {
        QStringLiteral("%1 FUNCTION \"kv_ticket_number_retired\"(number text) RETURNS boolean "
                       "LANGUAGE plpgsql STABLE %2 AS $f$ BEGIN RETURN EXISTS (SELECT 1 FROM %3 "
                       "WHERE \"TABLENAME\" = 'Tickets' AND \"AFTER\" = '' AND \"NUMBER\" = "
                       "number); END $f$")
            .arg(create, definer, table),
        QStringLiteral("%1 FUNCTION \"kv_highest_retired_ticket\"(low text, high text) RETURNS "
                       "text LANGUAGE plpgsql STABLE %2 AS $f$ BEGIN RETURN (SELECT \"NUMBER\" "
                       "FROM %3 WHERE \"TABLENAME\" = 'Tickets' AND \"AFTER\" = '' AND "
                       "\"NUMBER\" >= low AND \"NUMBER\" <= high ORDER BY \"NUMBER\" DESC "
                       "LIMIT 1); END $f$")
            .arg(create, definer, table)};
}

QString setting(const char* name)
{
    // When the setting was never made in the session, current_setting with true returns null and
    // coalesce gives ''; setting("audited") reads kelvamoran.audited.
    return QStringLiteral("coalesce(current_setting('kelvamoran.%1', true), '')")
        .arg(QLatin1String(name));
}

} // namespace

const QStringList& AuditedTables()
{
    // These names are the tables as the database spells them; kv_audit_row picks its kinds by the
    // same names.
    static const QStringList tables{QStringLiteral("Tickets"), QStringLiteral("Itemtransactions"),
                                    QStringLiteral("Products"), QStringLiteral("Trucks"),
                                    QStringLiteral("Clients")};
    return tables;
}

QStringList AuditTableStatements(const QString& schema)
{
    const QString table = QuoteIdentifier(AuditTable);
    const QString definer = definerClause(schema);
    QStringList statements;
    QString columns;
    for (const char* name :
         {"WORKSTATION", "OSUSER", "OPERATOR", "DBROLE", "CLIENTADDR", "KIND", "NUMBER",
          "TABLENAME", "BEFORE", "AFTER", "REASON", "PREVHASH", "HASH"}) {
        // Every column defaults to '', so a field left unset is hashed as the empty field "0:",
        // which is what kv_audit_field and AuditCanonicalBytes give for it.
        columns +=
            QuoteIdentifier(QLatin1String(name)) + QStringLiteral(" text NOT NULL DEFAULT '',");
    }
    // The key on serial is the index kv_audit_append reads through for the last event.
    statements << QStringLiteral("CREATE TABLE %1 (\"AT\" timestamp with time zone NOT NULL,%2"
                                 "serial bigint NOT NULL,CONSTRAINT %3 PRIMARY KEY (serial))")
                      .arg(table, columns, QuoteIdentifier(AuditTable + QStringLiteral("_KEY")));
    // Numbers of tickets that were deleted stay used.
    statements << QStringLiteral("CREATE INDEX \"AuditEvents_deleted_tickets_idx\" ON %1 "
                                 "(\"NUMBER\") WHERE \"TABLENAME\" = 'Tickets' AND \"AFTER\" = ''")
                      .arg(table);
    statements << QStringLiteral("CREATE INDEX \"AuditEvents_AT_idx\" ON %1 (\"AT\")").arg(table);
    // The audit window's filters, newest first within each, and its lists
    // of the kinds and operators that occur.
    for (const char* column : {"KIND", "OPERATOR", "NUMBER"}) {
        const QString name = QLatin1String(column);
        // Each index serves one filter of the audit window and its newest-first order, and also
        // the hops of its list of distinct values.
        statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3, \"AT\")")
                          .arg(QuoteIdentifier(AuditTable + QLatin1Char('_') + name +
                                               QStringLiteral("_AT_idx")),
                               table, QuoteIdentifier(name));
    }
    statements << RetiredNumberFunctions(schema, false);
    // The SQL side of appendField: the length counts UTF-8 bytes, not characters, so 'é' gives
    // "2:é", and a null gives "0:".
    statements << QStringLiteral(
        "CREATE FUNCTION \"kv_audit_field\"(t text) RETURNS text LANGUAGE sql IMMUTABLE AS "
        "$f$ SELECT octet_length(convert_to(coalesce(t, ''), 'UTF8'))::text || ':' || "
        "coalesce(t, '') $f$");
    // Appenders wait on a transaction-level advisory lock held to commit or rollback, so two
    // cannot read the same last event and both take its serial plus one; the first event gets
    // serial 1 and an empty PREVHASH. now() is the transaction's start, so the events of one
    // transaction share their AT. Only when kelvamoran.audited is '1' are workstation, OS user and
    // operator filled; an acting operator wins over the signed-in one, and the session's reason is
    // used only when none is given. A 'table restored' event leaves its serial in
    // kelvamoran.restored for kv_audit_row.
    statements << QStringLiteral(
                      "CREATE FUNCTION \"kv_audit_append\"(kind text, number text, tablename text, "
                      "before text, after text, reason text) RETURNS bigint LANGUAGE plpgsql %1 "
                      "%11 AS $f$\n"
                      "DECLARE\n"
                      "  last %2%ROWTYPE;\n"
                      "  e %2%ROWTYPE;\n"
                      "  program boolean := %3 = '1';\n"
                      "BEGIN\n"
                      "  PERFORM pg_advisory_xact_lock(%4);\n"
                      "  SELECT * INTO last FROM %2 ORDER BY serial DESC LIMIT 1;\n"
                      "  e.serial := coalesce(last.serial, 0) + 1;\n"
                      "  e.\"AT\" := now();\n"
                      "  e.\"WORKSTATION\" := CASE WHEN program THEN %5 ELSE '' END;\n"
                      "  e.\"OSUSER\" := CASE WHEN program THEN %6 ELSE '' END;\n"
                      "  e.\"OPERATOR\" := CASE WHEN NOT program THEN '' WHEN %7 <> '' THEN %7 "
                      "ELSE %8 END;\n"
                      "  e.\"DBROLE\" := session_user;\n"
                      "  e.\"CLIENTADDR\" := coalesce(host(inet_client_addr()), 'local');\n"
                      "  e.\"KIND\" := coalesce(kind, '');\n"
                      "  e.\"NUMBER\" := coalesce(number, '');\n"
                      "  e.\"TABLENAME\" := coalesce(tablename, '');\n"
                      "  e.\"BEFORE\" := coalesce(before, '');\n"
                      "  e.\"AFTER\" := coalesce(after, '');\n"
                      "  e.\"REASON\" := CASE WHEN coalesce(reason, '') <> '' OR NOT program "
                      "THEN coalesce(reason, '') ELSE %9 END;\n"
                      "  e.\"PREVHASH\" := coalesce(last.\"HASH\", '');\n"
                      "  e.\"HASH\" := encode(sha256(decode(e.\"PREVHASH\", 'hex') || "
                      "convert_to(%10, 'UTF8')), 'hex');\n"
                      "  INSERT INTO %2 SELECT e.*;\n"
                      "  IF e.\"KIND\" = 'table restored' THEN\n"
                      "    PERFORM set_config('kelvamoran.restored', e.serial::text, true);\n"
                      "  END IF;\n"
                      "  RETURN e.serial;\n"
                      "END $f$")
                      .arg(definer, table, setting("audited"))
                      .arg(AuditChainLock)
                      .arg(setting("workstation"), setting("osuser"), setting("acting"),
                           setting("operator"), setting("reason"),
                           QLatin1String(CanonicalExpression), QLatin1String(AppendPlanning));
    // Row changes of a table being restored are the restore's one event.
    statements
        << QStringLiteral(
               "CREATE FUNCTION \"kv_audit_row\"() RETURNS trigger LANGUAGE plpgsql %1 AS "
               "$f$\n"
               "DECLARE\n"
               "  before text := '';\n"
               "  after text := '';\n"
               "  changed jsonb;\n"
               "  kind text;\n"
               "  number text := '';\n"
               "  program boolean := %2 = '1';\n"
               "  restored text := %3;\n"
               "BEGIN\n"
               "  IF restored <> '' AND EXISTS (SELECT 1 FROM %4 WHERE serial = "
               "restored::bigint AND \"KIND\" = 'table restored' AND \"TABLENAME\" = "
               "TG_TABLE_NAME AND xmin::text::bigint = txid_current() % 4294967296) THEN\n"
               "    RETURN NULL;\n"
               "  END IF;\n"
               "  IF TG_OP <> 'INSERT' THEN before := to_jsonb(OLD)::text; END IF;\n"
               "  IF TG_OP <> 'DELETE' THEN after := to_jsonb(NEW)::text; END IF;\n"
               "  changed := CASE WHEN TG_OP = 'DELETE' THEN to_jsonb(OLD) ELSE to_jsonb(NEW) "
               "END;\n"
               "  IF TG_TABLE_NAME = 'Tickets' THEN\n"
               "    number := coalesce(changed ->> 'TICKETNO', '');\n"
               "  ELSIF TG_TABLE_NAME = 'Itemtransactions' THEN\n"
               "    number := coalesce(changed ->> 'Receiptno', '');\n"
               "  END IF;\n"
               "  IF NOT program THEN\n"
               "    kind := CASE TG_OP WHEN 'INSERT' THEN '%5' WHEN 'UPDATE' THEN '%6' "
               "ELSE '%7' END;\n"
               "  ELSIF TG_TABLE_NAME = 'Tickets' THEN\n"
               "    kind := CASE WHEN TG_OP = 'INSERT' THEN '%8' WHEN TG_OP = 'DELETE' "
               "THEN '%9' WHEN to_jsonb(OLD) ->> 'STATUS' = 'I' AND to_jsonb(NEW) ->> "
               "'STATUS' IS DISTINCT FROM 'I' THEN '%10' ELSE '%11' END;\n"
               "  ELSIF TG_TABLE_NAME = 'Itemtransactions' THEN\n"
               "    kind := CASE TG_OP WHEN 'INSERT' THEN '%12' WHEN 'UPDATE' THEN '%13' "
               "ELSE '%14' END;\n"
               "  ELSIF TG_OP = 'UPDATE' AND TG_TABLE_NAME = 'Products' AND "
               "(to_jsonb(OLD) - 'INSTOCK') = (to_jsonb(NEW) - 'INSTOCK') THEN\n"
               "    kind := '%15';\n"
               "  ELSE\n"
               "    kind := CASE TG_OP WHEN 'INSERT' THEN '%16' WHEN 'UPDATE' THEN '%17' "
               "ELSE '%18' END;\n"
               "  END IF;\n"
               "  PERFORM \"kv_audit_append\"(kind, number, TG_TABLE_NAME, before, after, "
               "'');\n"
               "  RETURN NULL;\n"
               "END $f$")
               .arg(definer, setting("audited"), setting("restored"), table)
               .arg(AuditKind::AddedOutside, AuditKind::ChangedOutside, AuditKind::DeletedOutside,
                    AuditKind::TicketStored, AuditKind::TicketCancelled, AuditKind::TicketCompleted,
                    AuditKind::TicketChanged)
               .arg(AuditKind::CounterPayment, AuditKind::SaleRowChanged, AuditKind::SaleRowDeleted,
                    AuditKind::StockChanged, AuditKind::RegisterRowAdded,
                    AuditKind::RegisterRowChanged, AuditKind::RegisterRowDeleted);
    // A TRUNCATE gives one event for the statement, with empty before and after, and is marked
    // outside unless kelvamoran.audited is '1'.
    statements << QStringLiteral("CREATE FUNCTION \"kv_audit_truncate\"() RETURNS trigger "
                                 "LANGUAGE plpgsql %1 AS $f$\n"
                                 "BEGIN\n"
                                 "  PERFORM \"kv_audit_append\"(CASE WHEN %2 = '1' THEN '%3' "
                                 "ELSE '%4' END, '', TG_TABLE_NAME, '', '', '');\n"
                                 "  RETURN NULL;\n"
                                 "END $f$")
                      .arg(definer, setting("audited"), AuditKind::TableEmptied,
                           AuditKind::EmptiedOutside);
    // Nobody changes or removes an event; an owner who drops this guard
    // still breaks the chain.
    statements << QStringLiteral("CREATE FUNCTION \"kv_audit_refuse\"() RETURNS trigger LANGUAGE "
                                 "plpgsql AS $f$\n"
                                 "BEGIN\n"
                                 "  RAISE EXCEPTION 'Audit events cannot be changed or removed';\n"
                                 "END $f$");
    // Updates and deletes are refused row by row, and TRUNCATE for the whole statement; inserts
    // are left to kv_audit_append.
    statements << QStringLiteral("CREATE TRIGGER \"kv_audit_refuse\" BEFORE UPDATE OR DELETE ON "
                                 "%1 FOR EACH ROW EXECUTE FUNCTION \"kv_audit_refuse\"()")
                      .arg(table);
    statements << QStringLiteral("CREATE TRIGGER \"kv_audit_refuse_truncate\" BEFORE TRUNCATE ON "
                                 "%1 FOR EACH STATEMENT EXECUTE FUNCTION \"kv_audit_refuse\"()")
                      .arg(table);
    // Other roles then reach the table only through the definer functions that the owner provides.
    statements << QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(table);
    return statements;
}

// kv_audit_row skips a row when kelvamoran.restored names a 'table restored' event of this table
// written by this transaction, its xmin matching the transaction id modulo 2^32; otherwise it
// stores the old and new rows as JSON, takes the number from TICKETNO or Receiptno and picks a
// kind: outside kinds unless audited is '1', a ticket whose STATUS leaves 'I' counts as completed,
// and a Products update that changes only INSTOCK counts as a stock change. The string holds two
// statements separated by ';'.
QString AuditTriggerStatement(const QString& table)
{
    // Deferred to the commit: the chain's lock is taken last and held only
    // for the commit, and the restore's own event is known by then.
    return QStringLiteral("CREATE CONSTRAINT TRIGGER \"kv_audit\" AFTER INSERT OR UPDATE OR "
                          "DELETE ON %1 DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE "
                          "FUNCTION \"kv_audit_row\"();"
                          "CREATE TRIGGER \"kv_audit_truncate\" AFTER TRUNCATE ON %1 FOR EACH "
                          "STATEMENT EXECUTE FUNCTION \"kv_audit_truncate\"()")
        .arg(QuoteIdentifier(table));
}

namespace {

QStringList tablesWithAuditTrigger(Database& database)
{
    SqlQuery query(database.connectionName(), QStringLiteral("auditTriggers"));
    // A table counts as audited when it has a trigger named kv_audit in the current schema.
    query.setSql(QStringLiteral("SELECT c.relname FROM pg_catalog.pg_trigger t JOIN "
                                "pg_catalog.pg_class c ON c.oid = t.tgrelid WHERE c.relnamespace "
                                "= (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = "
                                "current_schema()) AND t.tgname = 'kv_audit'"));
    query.open();
    QStringList tables;
    for (query.first(); !query.eof(); query.next()) {
        tables.append(query.valueAt(query.recNo(), 0).toString());
    }
    query.close();
    return tables;
}

QString currentSchema(Database& database)
{
    SqlQuery query(database.connectionName(), QStringLiteral("auditSchema"));
    // The schema goes into the fixed search_path of the definer functions.
    query.setSql(QStringLiteral("SELECT current_schema()"));
    query.open();
    query.first();
    const QString schema = query.eof() ? QString() : query.valueAt(query.recNo(), 0).toString();
    query.close();
    return schema;
}

// A trail made before the append function planned its read through the
// index gets that setting from a role that may change the function.
void planAppendsThroughTheIndex(Database& database)
{
    SqlQuery query(database.connectionName(), QStringLiteral("auditAppendPlanning"));
    // Finds kv_audit_append in the current schema when it lacks the planning setting and its owner
    // is a role the current role belongs to, which PostgreSQL requires for ALTER FUNCTION;
    // regprocedure text gives the name with its argument types, ready for that statement. Once
    // set, the query finds nothing, so later runs change nothing.
    query.setSql(
        QStringLiteral("SELECT p.oid::regprocedure::text AS signature FROM "
                       "pg_catalog.pg_proc p WHERE p.proname = 'kv_audit_append' AND "
                       "p.pronamespace = (SELECT oid FROM pg_catalog.pg_namespace WHERE "
                       "nspname = current_schema()) AND NOT coalesce(? = ANY(p.proconfig), "
                       "false) AND pg_catalog.pg_has_role(p.proowner, 'MEMBER')"),
        {QLatin1String(AppendPlanningEntry)});
    query.open();
    const QString signature = query.eof() ? QString() : query.valueAt(query.recNo(), 0).toString();
    query.close();
    if (!signature.isEmpty()) {
        database.execute(
            QStringLiteral("ALTER FUNCTION %1 %2").arg(signature, QLatin1String(AppendPlanning)));
    }
}

// A trail made when the numbering's functions were plain SQL gets them in
// PL/pgSQL from a role that may change them.
void planNumberLookupsOnce(Database& database)
{
    SqlQuery query(database.connectionName(), QStringLiteral("auditNumberLookups"));
    // Any of the two functions still in plain SQL gets both replaced, again only when the current
    // role belongs to their owner.
    query.setSql(QStringLiteral("SELECT count(*) AS n FROM pg_catalog.pg_proc p WHERE p.proname "
                                "IN ('kv_ticket_number_retired', 'kv_highest_retired_ticket') AND "
                                "p.pronamespace = (SELECT oid FROM pg_catalog.pg_namespace WHERE "
                                "nspname = current_schema()) AND p.prolang = (SELECT oid FROM "
                                "pg_catalog.pg_language WHERE lanname = 'sql') AND "
                                "pg_catalog.pg_has_role(p.proowner, 'MEMBER')"));
    query.open();
    const bool plainSql = !query.eof() && query.value(QStringLiteral("n")).toInt() > 0;
    query.close();
    if (plainSql) {
        for (const QString& statement : RetiredNumberFunctions(currentSchema(database), true)) {
            database.execute(statement);
        }
    }
}

} // namespace

bool CreateMissingAuditTrail(Database& database)
{
    bool made = false;
    const QStringList tables = ExistingTables(database);
    // The table and all its functions are created only when the table is missing; otherwise the
    // statements below upgrade the trail and add triggers.
    if (!tables.contains(AuditTable)) {
        for (const QString& statement : AuditTableStatements(currentSchema(database))) {
            database.execute(statement);
        }
        // Ownership goes to TableOwnerRole, so the definer functions run as that role; the
        // signatures listed must match the functions created above.
        if (MayGiveOwnershipTo(database, TableOwnerRole)) {
            database.execute(
                QStringLiteral("ALTER TABLE %1 OWNER TO %2")
                    .arg(QuoteIdentifier(AuditTable), QuoteIdentifier(TableOwnerRole)));
            for (const char* function :
                 {"kv_audit_field(text)", "kv_audit_append(text, text, text, text, text, text)",
                  "kv_ticket_number_retired(text)", "kv_highest_retired_ticket(text, text)",
                  "kv_audit_row()", "kv_audit_truncate()", "kv_audit_refuse()"}) {
                const QString name = QLatin1String(function);
                // "kv_audit_field(text)" has its '(' at 14, so the statement becomes ALTER
                // FUNCTION "kv_audit_field"(text) OWNER TO the quoted role.
                const int open = name.indexOf(QLatin1Char('('));
                database.execute(QStringLiteral("ALTER FUNCTION %1%2 OWNER TO %3")
                                     .arg(QuoteIdentifier(name.left(open)), name.mid(open),
                                          QuoteIdentifier(TableOwnerRole)));
            }
        }
        made = true;
    }
    // These run on every call, also for a trail that already existed, and only the table or
    // triggers count as made.
    planAppendsThroughTheIndex(database);
    planNumberLookupsOnce(database);
    const QStringList audited = tablesWithAuditTrigger(database);
    for (const QString& table : AuditedTables()) {
        // Only tables that exist and lack the trigger get it, so each run adds a trigger to a
        // newly created audited table.
        if (tables.contains(table) && !audited.contains(table)) {
            database.execute(AuditTriggerStatement(table));
            made = true;
        }
    }
    return made;
}

} // namespace kv
