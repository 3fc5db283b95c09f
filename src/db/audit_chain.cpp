/*
 * Computes and checks the audit table's hash chain. An event is encoded as length-prefixed fields
 * and hashed with SHA-256 after the raw bytes of the previous event's hash; AuditCanonicalBytes
 * and AuditEventHash do this for one event in memory. VerifyAuditChain streams every row through
 * COPY in serial order, rebuilds each event's bytes from the columns and compares both stored
 * hashes, while AuditChainHead reads just the newest hash. The field order here and in chainSelect
 * must match the one the database hashes when it appends.
 */
#include "audit_chain.h"

#include "audit_schema.h"
#include "database.h"
#include "db_error.h"
#include "pg_copy.h"
#include "quote_identifier.h"
#include "sql_query.h"

#include <array>
#include <openssl/evp.h>

namespace kv {

namespace {

// The decimal byte count before ':' keeps fields apart: "ab","c" gives "2:ab1:c" while "a","bc"
// gives "1:a2:bc".
void appendField(QByteArray& out, QByteArrayView utf8)
{
    out += QByteArray::number(utf8.size());
    out += ':';
    out += utf8;
}

// Columns in the order the chain hashes them, then the two stored hashes.
constexpr int FieldCount = 13;
// A COPY row thus holds serial at index 0, the time at 1, the eleven text columns at 2 to 12,
// PREVHASH at 13 and HASH at 14.
constexpr int ColumnCount = FieldCount + 2;

QString chainSelect()
{
    // The time is read as whole microseconds, so its text equals
    // QByteArray::number(atMicroseconds) in AuditCanonicalBytes.
    QStringList columns{QStringLiteral("serial"),
                        QStringLiteral("(extract(epoch FROM \"AT\") * 1000000)::bigint")};
    for (const char* name :
         {"WORKSTATION", "OSUSER", "OPERATOR", "DBROLE", "CLIENTADDR", "KIND", "NUMBER",
          "TABLENAME", "BEFORE", "AFTER", "REASON", "PREVHASH", "HASH"}) {
        columns.append(QuoteIdentifier(QLatin1String(name)));
    }
    return QStringLiteral("COPY (SELECT %1 FROM %2 ORDER BY serial) TO STDOUT")
        .arg(columns.join(QLatin1Char(',')), QuoteIdentifier(AuditTable));
}

// One column of COPY's text format back to its bytes.
void unescape(QByteArrayView field, QByteArray& out)
{
    out.clear();
    if (!field.contains('\\')) {
        out.append(field.data(), field.size());
        return;
    }
    // Undoes COPY's text escapes: "\t" becomes a tab, up to three octal digits form one byte
    // ("\101" gives 'A'), any other escaped byte stands for itself ("\\\\" gives one backslash),
    // and a lone trailing backslash is kept.
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '\\' || i + 1 >= field.size()) {
            out += c;
            continue;
        }
        const char e = field[++i];
        switch (e) {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        default:
            if (e >= '0' && e <= '7') {
                int value = e - '0';
                for (int n = 0;
                     n < 2 && i + 1 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '7';
                     ++n) {
                    value = value * 8 + (field[++i] - '0');
                }
                out += static_cast<char>(value);
            } else {
                out += e;
            }
        }
    }
}

QByteArray sha256(QByteArrayView first, QByteArrayView second)
{
    // The hardware's SHA instructions through OpenSSL: a million events are
    // hashed in a few seconds.
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char digest[32];
    unsigned int length = 0;
    const bool done =
        context != nullptr && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
        EVP_DigestUpdate(context, first.data(), static_cast<size_t>(first.size())) == 1 &&
        EVP_DigestUpdate(context, second.data(), static_cast<size_t>(second.size())) == 1 &&
        EVP_DigestFinal_ex(context, digest, &length) == 1;
    // The context is freed before the result is checked, so a failing step throws DbError without
    // leaking it.
    EVP_MD_CTX_free(context);
    if (!done) {
        throw DbError(QStringLiteral("SHA-256 is not available"));
    }
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length));
}

} // namespace

QByteArray AuditCanonicalBytes(const AuditEventFields& event)
{
    QByteArray out;
    appendField(out, QByteArray::number(event.number));
    appendField(out, QByteArray::number(event.atMicroseconds));
    for (const QString* field :
         {&event.workstation, &event.osUser, &event.operatorName, &event.databaseRole,
          &event.clientAddress, &event.kind, &event.ticketNumber, &event.table, &event.before,
          &event.after, &event.reason}) {
        appendField(out, field->toUtf8());
    }
    return out;
}

QByteArray AuditEventHash(const QByteArray& previousHashHex, const AuditEventFields& event)
{
    // The previous hash is decoded from hex to raw bytes; an empty one adds nothing, so the first
    // event hashes only its canonical bytes.
    return sha256(QByteArray::fromHex(previousHashHex), AuditCanonicalBytes(event)).toHex();
}

AuditVerification VerifyAuditChain(Database& database, const std::optional<QByteArray>& head)
{
    AuditVerification result;
    PgCopy copy(database);
    // previousRaw holds the raw hash of the last verified event and starts empty, so event 1 must
    // have an empty PREVHASH; the buffers are reused for every row.
    QByteArray previousRaw;
    QByteArray canonical;
    QByteArray field;
    std::array<QByteArrayView, ColumnCount> columns;
    const auto fail = [&result](qint64 number, const QString& problem) {
        result.intact = false;
        result.brokenAt = number;
        result.problem = problem;
        return false;
    };
    copy.copyOut(chainSelect(), [&](QByteArrayView row) {
        if (row.endsWith('\n')) {
            row.chop(1);
        }
        int count = 0;
        qsizetype start = 0;
        // Splitting stops at fifteen columns; a shorter row leaves number unread and is reported
        // as unreadable.
        for (qsizetype i = 0; i <= row.size() && count < ColumnCount; ++i) {
            if (i == row.size() || row[i] == '\t') {
                columns[static_cast<std::size_t>(count++)] = row.sliced(start, i - start);
                start = i + 1;
            }
        }
        // Serials must run 1, 2, 3 without gaps: after 4 good events a row with serial 6 gives
        // "event 5 is missing", one with serial 3 gives "event 3 is out of order".
        const qint64 expected = result.events + 1;
        bool numbered = false;
        const qint64 number = count == ColumnCount ? columns[0].toLongLong(&numbered) : 0;
        if (!numbered) {
            return fail(expected, QStringLiteral("event %1 cannot be read").arg(expected));
        }
        if (number != expected) {
            return fail(expected, number > expected
                                      ? QStringLiteral("event %1 is missing").arg(expected)
                                      : QStringLiteral("event %1 is out of order").arg(number));
        }
        canonical.clear();
        for (int i = 0; i < FieldCount; ++i) {
            unescape(columns[static_cast<std::size_t>(i)], field);
            appendField(canonical, field);
        }
        unescape(columns[FieldCount], field);
        // A removed, inserted or reordered event shows up here, because its PREVHASH no longer
        // equals the hash just verified.
        if (field != previousRaw.toHex()) {
            return fail(number,
                        QStringLiteral("event %1 does not follow the event before it").arg(number));
        }
        previousRaw = sha256(previousRaw, canonical);
        unescape(columns[FieldCount + 1], field);
        if (field != previousRaw.toHex()) {
            return fail(number,
                        QStringLiteral("event %1 was changed after it was recorded").arg(number));
        }
        ++result.events;
        // The head is looked for only among events whose hash has just been recomputed and
        // matched.
        if (head && !result.headFound && field == *head) {
            result.headFound = true;
        }
        return true;
    });
    // When the chain holds, this is the newest event's hash; after a hash mismatch it is the hash
    // recomputed for the broken event.
    result.lastHash = previousRaw.toHex();
    return result;
}

QByteArray AuditChainHead(Database& database)
{
    SqlQuery query(database.connectionName(), QStringLiteral("auditHead"));
    query.setSql(QStringLiteral("SELECT \"HASH\" FROM %1 ORDER BY serial DESC LIMIT 1")
                     .arg(QuoteIdentifier(AuditTable)));
    query.open();
    query.first();
    const QByteArray head =
        query.eof() ? QByteArray() : query.valueAt(query.recNo(), 0).toString().toLatin1();
    query.close();
    return head;
}

} // namespace kv
