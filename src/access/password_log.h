#pragma once

#include <QString>

namespace kv {

class Database;

// The "PasswordLog" table: one row per logged password attempt with the
// date, time, event and kind. What was typed is never written.
class PasswordLog final
{
public:
    explicit PasswordLog(Database& database) : m_database(database) {}

    // notes: "CORRECT PASSWORD", "INCORRECT PASSWORD", "SET SUCESSFUL",
    // "INVALID ATTEMPT TO SET" or "ATTEMPT TO SET TO BLANK".
    void write(const QString& notes, const QString& kind);

    // Refused passwords of kind logged after the last right one, on any
    // workstation: what the next refusal's delay grows from, so that neither
    // a restart nor another workstation starts the count again.
    int refusalsSinceAccepted(const QString& kind);

private:
    Database& m_database;
};

} // namespace kv
