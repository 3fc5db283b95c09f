#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace kv {

class Database;

// One stored event as the chain hashes it.
struct AuditEventFields
{
    qint64 number = 0;
    qint64 atMicroseconds = 0; // server time, microseconds since 1970 UTC
    QString workstation;
    QString osUser;
    QString operatorName;
    QString databaseRole;
    QString clientAddress;
    QString kind;
    QString ticketNumber;
    QString table;
    QString before;
    QString after;
    QString reason;
};

// The bytes an event's hash covers after the previous hash: each field as its
// UTF-8 length, ':' and its UTF-8 bytes, in the order of AuditEventFields.
QByteArray AuditCanonicalBytes(const AuditEventFields& event);
// SHA-256 over the previous hash's bytes and the canonical bytes, as hex.
QByteArray AuditEventHash(const QByteArray& previousHashHex, const AuditEventFields& event);

struct AuditVerification
{
    qint64 events = 0;
    QByteArray lastHash; // hex; empty when there are no events
    bool intact = true;
    qint64 brokenAt = 0; // the first event that does not hold
    QString problem;     // why, when not intact
    bool headFound = false;
};

// Reads every event in order and checks numbering and hashes. With head, also
// whether an event with that hash is in the verified chain. Throws DbError.
AuditVerification VerifyAuditChain(Database& database,
                                   const std::optional<QByteArray>& head = std::nullopt);

// The hash of the last event, empty when there is none. Throws DbError.
QByteArray AuditChainHead(Database& database);

} // namespace kv
