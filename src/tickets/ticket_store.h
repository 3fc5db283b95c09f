#pragma once

#include "core/errors.h"
#include "db/sql_query.h"
#include "ticket_form.h"
#include "ticket_printout.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kv {

class Database;

// The print succeeded but the database did not keep the ticket.
class TicketNotStored : public Error
{
public:
    using Error::Error;
};

// A stored ticket row: column name to text (NULL reads as empty).
using TicketRow = QHash<QString, QString>;

// What a save did.
struct SaveOutcome
{
    QString ticketNo;    // the number stored (and printed)
    QString numberTaken; // the number in the box when it was already in use, else empty
    // The number to propose for the next ticket, read under the numbering lock as
    // part of the save; nothing when the six-digit range is used up.
    std::optional<QString> nextTicketNo;
};

// The Tickets table as the ticket window uses it: numbering, saving with the
// stock change and the print as one unit, reprint data, cancel and the open
// tickets of a vehicle. Several workstations may share the database.
class TicketStore final
{
public:
    using Printer = std::function<void(const TicketPrintout&)>;

    explicit TicketStore(Database& database);
    ~TicketStore();
    TicketStore(const TicketStore&) = delete;
    TicketStore& operator=(const TicketStore&) = delete;

    // The next free ticket number; nothing when the six-digit range is used up.
    std::optional<QString> nextTicketNo();

    // Writes the form's ticket, moves the stock and prints it inside one
    // transaction that is committed only after the print succeeded. A new
    // ticket whose number is taken meanwhile gets the next free one. Throws
    // with nothing stored when anything fails before the commit, and
    // TicketNotStored when the commit fails after the print.
    SaveOutcome save(const TicketForm& form, bool stockLevelControl, const Printer& print);

    // The first row with this number.
    std::optional<TicketRow> find(const QString& ticketNo);
    // Deletes the first row with this number; false when there is none. The
    // audit trail keeps the row and the number is never handed out again.
    bool cancel(const QString& ticketNo);
    // Records in the audit trail that a stored ticket was printed again.
    void recordReprint(const TicketRow& row);
    // Numbers of the vehicle's open tickets, in stored order.
    QStringList openTickets(const QString& rego);

    // What a reprint prints for a stored row, with the window's custom labels.
    static TicketPrintout ReprintOf(const TicketRow& row, const TicketForm& window);
    // What a save prints: the row it writes and the window's boxes.
    static TicketPrintout PrintoutOf(const TicketForm& form, const QString& ticketNo);

private:
    struct Target
    {
        QString ticketNo;
        QVariant serial; // the open row to complete; null for a new row
        QString firstScale;
        QString numberTaken;
    };

    Target chooseTarget(const TicketForm& form);
    QString freeNumber(const QString& wanted);
    bool numberInUse(const QString& ticketNo);
    void write(const TicketForm& form, const Target& target);
    struct Insertion
    {
        bool added = false;                  // false when the number was taken
        std::optional<QString> nextTicketNo; // the number after the highest, this row counted
    };
    // Adds the row of a new ticket under its proposed number unless that number is
    // taken, with its stock change when asked, and reads the next number with it.
    Insertion insertIfNumberFree(const TicketForm& form, bool moveStockToo);
    void moveStock(const TicketForm& form);
    // The save's own audit events: hand-typed weights, an overridden price.
    void recordEvents(const TicketForm& form, const QString& ticketNo);

    void dropStaleStatements();
    // Runs a statement of the save, prepared on first use; throws DbError.
    QSqlQuery& run(const QString& statement, const QVariantList& values);

    Database& m_database;
    SqlQuery m_query;
    QHash<QString, QSqlQuery> m_prepared;
    int m_opened = -1; // the connection's reopen count m_prepared belongs to
};

} // namespace kv
