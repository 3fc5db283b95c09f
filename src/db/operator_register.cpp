/*
 * Keeps the operators table: creates it once with a case-insensitive unique name index and audit
 * triggers, and reads, finds, adds and changes its rows through Database. Names are compared
 * through lower() on both sides everywhere, so "Ann" and "ann" are the same operator. add and
 * change each look the name up and write inside one transaction, so the check and the write see
 * the same rows. Errors for the user are thrown as Error with a readable message.
 */
#include "operator_register.h"

#include "audit_schema.h"
#include "core/errors.h"
#include "database.h"
#include "quote_identifier.h"
#include "schema.h"
#include "site_schema.h"
#include "sql_query.h"

namespace kv {

namespace {

QString q(const char* name)
{
    return QuoteIdentifier(QLatin1String(name));
}

QString table()
{
    return QuoteIdentifier(OperatorsTable);
}

// Every change of an operator is an event, made through the program or not;
// the password hash never goes into it, only that it changed.
QStringList operatorTriggerStatements(const QString& schema)
{
    const QString append = QuoteIdentifier(schema) + QStringLiteral(".\"kv_audit_append\"");
    const QString audited = QStringLiteral("coalesce(current_setting('kelvamoran.audited', true), "
                                           "'') = '1'");
    return {
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION %1.\"kv_audit_operator_row\"() RETURNS trigger "
            "LANGUAGE plpgsql AS $f$\n"
            "DECLARE\n"
            "  before text := '';\n"
            "  after text := '';\n"
            "  reason text := '';\n"
            "  kind text;\n"
            "BEGIN\n"
            "  IF TG_OP <> 'INSERT' THEN before := (to_jsonb(OLD) - 'PASSWORDHASH' - "
            "'serial')::text; "
            "END IF;\n"
            "  IF TG_OP <> 'DELETE' THEN after := (to_jsonb(NEW) - 'PASSWORDHASH' - "
            "'serial')::text; "
            "END IF;\n"
            "  IF TG_OP = 'UPDATE' AND OLD.\"PASSWORDHASH\" IS DISTINCT FROM NEW.\"PASSWORDHASH\" "
            "THEN reason := 'password changed'; END IF;\n"
            "  IF %2 THEN\n"
            "    kind := CASE TG_OP WHEN 'INSERT' THEN '%3' WHEN 'UPDATE' THEN '%4' ELSE '%5' "
            "END;\n"
            "  ELSE\n"
            "    kind := CASE TG_OP WHEN 'INSERT' THEN '%6' WHEN 'UPDATE' THEN '%7' ELSE '%8' "
            "END;\n"
            "  END IF;\n"
            "  PERFORM %9(kind, '', TG_TABLE_NAME, before, after, reason);\n"
            "  RETURN NULL;\n"
            "END $f$")
            .arg(QuoteIdentifier(schema), audited, AuditKind::OperatorAdded,
                 AuditKind::OperatorChanged, AuditKind::OperatorRemoved, AuditKind::AddedOutside,
                 AuditKind::ChangedOutside, AuditKind::DeletedOutside, append),
        QStringLiteral("CREATE CONSTRAINT TRIGGER \"kv_audit\" AFTER INSERT OR UPDATE OR DELETE "
                       "ON %1 DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION "
                       "%2.\"kv_audit_operator_row\"()")
            .arg(table(), QuoteIdentifier(schema)),
        QStringLiteral("CREATE TRIGGER \"kv_audit_truncate\" AFTER TRUNCATE ON %1 FOR EACH "
                       "STATEMENT EXECUTE FUNCTION %2.\"kv_audit_truncate\"()")
            .arg(table(), QuoteIdentifier(schema)),
    };
}

} // namespace

// Returns false and changes nothing when the table already exists. The first arg call fills %1 to
// %6, leaving %7 for the second, which sets the NAME length limit to MaxOperatorNameLength.
bool CreateMissingOperatorsTable(Database& database)
{
    if (ExistingTables(database).contains(OperatorsTable)) {
        return false;
    }
    database.execute(
        QStringLiteral("CREATE TABLE %1(%2 character varying(%7) NOT NULL, %3 text NOT NULL, "
                       "%4 character varying(10) NOT NULL CHECK (%4 IN ('Operator', 'Supervisor', "
                       "'Manager')), %5 boolean NOT NULL DEFAULT true, serial serial NOT NULL, "
                       "CONSTRAINT %6 PRIMARY KEY (serial))")
            .arg(table(), q("NAME"), q("PASSWORDHASH"), q("LEVEL"), q("ACTIVE"),
                 QuoteIdentifier(OperatorsTable + QStringLiteral("_KEY")))
            .arg(MaxOperatorNameLength));
    // One operator per name, however it is typed.
    database.execute(
        QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (lower(%3))")
            .arg(QuoteIdentifier(QStringLiteral("Operators_NAME")), table(), q("NAME")));
    // The triggers go into the site's schema, where the function and its audit calls are created.
    for (const QString& statement : operatorTriggerStatements(SiteSchema(database))) {
        database.execute(statement);
    }
    return true;
}

OperatorRegister::OperatorRegister(Database& database) : m_database(database) {}

// where is pasted into the SQL as it is, and values are bound to its "?" placeholders. ACTIVE is
// returned as '1' or '0' text and compared back. A LEVEL that AccessLevelFromName does not
// recognise reads as Operator.
std::vector<OperatorRecord> OperatorRegister::read(const QString& where, const QVariantList& values)
{
    SqlQuery query(m_database.connectionName(), QStringLiteral("operators"));
    query.setSql(QStringLiteral("SELECT %1, %2, %3, CASE WHEN %4 THEN '1' ELSE '0' END AS %4 "
                                "FROM %5 %6 ORDER BY lower(%1)")
                     .arg(q("NAME"), q("PASSWORDHASH"), q("LEVEL"), q("ACTIVE"), table(), where),
                 values);
    query.open();
    std::vector<OperatorRecord> records;
    for (query.first(); !query.eof(); query.next()) {
        OperatorRecord record;
        record.name = query.text(QStringLiteral("NAME"));
        record.passwordHash = query.text(QStringLiteral("PASSWORDHASH"));
        record.level = AccessLevelFromName(query.text(QStringLiteral("LEVEL")))
                           .value_or(AccessLevel::Operator);
        record.active = query.text(QStringLiteral("ACTIVE")) == QLatin1String("1");
        records.push_back(record);
    }
    return records;
}

std::vector<OperatorRecord> OperatorRegister::all()
{
    return read({}, {});
}

// The unique index on lower(NAME) allows at most one row, so front() is the only match.
std::optional<OperatorRecord> OperatorRegister::find(const QString& name)
{
    std::vector<OperatorRecord> found =
        read(QStringLiteral("WHERE lower(%1) = lower(?)").arg(q("NAME")), {name});
    if (found.empty()) {
        return std::nullopt;
    }
    return found.front();
}

// Reads every operator. It depends on AccessLevel's ordering, so atLeast Supervisor also accepts
// Manager if Manager is ordered above it.
bool OperatorRegister::anyActive(AccessLevel atLeast)
{
    for (const OperatorRecord& record : all()) {
        if (record.active && record.level >= atLeast) {
            return true;
        }
    }
    return false;
}

// Returns an empty string for a valid name and otherwise the first failed rule. A name of spaces
// only fails the first check. The length counts QString units against the column's character
// limit.
QString OperatorRegister::NameProblem(const QString& name)
{
    if (name.trimmed().isEmpty()) {
        return QStringLiteral("An operator needs a name.");
    }
    if (name != name.trimmed()) {
        return QStringLiteral("An operator's name neither starts nor ends with a space.");
    }
    if (name.size() > MaxOperatorNameLength) {
        return QStringLiteral("An operator's name is at most %1 characters.")
            .arg(MaxOperatorNameLength);
    }
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control) {
            return QStringLiteral("An operator's name holds no control characters.");
        }
    }
    return {};
}

// The name is validated before any transaction starts. The in-transaction lookup turns a duplicate
// into a readable message, while the unique index still refuses one inserted between other
// sessions.
void OperatorRegister::add(const OperatorRecord& record)
{
    if (const QString problem = NameProblem(record.name); !problem.isEmpty()) {
        throw Error(problem);
    }
    m_database.inTransaction([&] {
        if (find(record.name)) {
            throw Error(
                QStringLiteral("There is already an operator named \"%1\".").arg(record.name));
        }
        m_database.execute(
            QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?)")
                .arg(table(), q("NAME"), q("PASSWORDHASH"), q("LEVEL"), q("ACTIVE")),
            {record.name, record.passwordHash, AccessLevelName(record.level), record.active});
    });
}

// A null hash binds NULL, and COALESCE then keeps the stored hash, so the password changes only
// when one is given. The name itself is never changed.
void OperatorRegister::change(const QString& name, AccessLevel level, bool active,
                              const std::optional<QString>& newPasswordHash)
{
    m_database.inTransaction([&] {
        const std::optional<OperatorRecord> before = find(name);
        if (!before) {
            throw Error(QStringLiteral("There is no operator named \"%1\".").arg(name));
        }
        m_database.execute(
            QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = COALESCE(?, %4) WHERE lower(%5) = "
                           "lower(?)")
                .arg(table(), q("LEVEL"), q("ACTIVE"), q("PASSWORDHASH"), q("NAME")),
            {AccessLevelName(level), active,
             newPasswordHash ? QVariant(*newPasswordHash) : QVariant(), name});
    });
}

} // namespace kv
