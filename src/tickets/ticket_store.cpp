#include "ticket_store.h"

#include "core/fault_point.h"
#include "core/text_helpers.h"
#include "db/audit_recorder.h"
#include "db/audit_schema.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/live_connection.h"
#include "db/query_builders.h"
#include "db/quote_identifier.h"
#include "db/ticket_number_lock.h"
#include "ticket_columns.h"
#include "ticket_kinds.h"
#include "ticket_numbering.h"
#include "ticket_rules.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace kv {

namespace {

const QString Tickets = QStringLiteral("Tickets");

QString q(const char* identifier)
{
    return QuoteIdentifier(QLatin1String(identifier));
}

// Rolls back unless committed, so a throw anywhere leaves nothing behind.
class Transaction
{
public:
    // Opens the transaction and takes the numbering lock in one round trip: the
    // key is a constant, so both go as one plain statement text.
    explicit Transaction(const QString& connectionName)
        : m_db(LiveConnection::ready(connectionName)), m_scope(connectionName)
    {
        QSqlQuery begin(m_db);
        if (!begin.exec(
                QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(%1)").arg(TicketNumberLock))) {
            const QSqlError error = begin.lastError();
            m_db.rollback();
            LiveConnection::raise(connectionName, error);
        }
    }
    ~Transaction()
    {
        if (m_open) {
            m_db.rollback();
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // The server's text when the commit failed, else nothing.
    std::optional<QString> commit()
    {
        m_open = false;
        if (m_db.commit()) {
            return std::nullopt;
        }
        // A refused commit has already ended the transaction on the server.
        try {
            LiveConnection::raise(m_db.connectionName(), m_db.lastError());
        } catch (const DbError& error) {
            return error.message();
        }
    }

private:
    QSqlDatabase m_db;
    // Nothing of the save runs on a new connection after the old one was lost.
    LiveConnection::TransactionScope m_scope;
    bool m_open = true;
};

} // namespace

TicketStore::TicketStore(Database& database)
    : m_database(database), m_query(database.connectionName(), QStringLiteral("ticketStore"))
{}

TicketStore::~TicketStore() = default;

void TicketStore::dropStaleStatements()
{
    // Statements prepared on a connection lost to a server restart are gone with
    // it. Dropping them still sends their release, which fails on the new
    // connection, so it must happen before a save's transaction begins.
    const int opened = LiveConnection::reopenCount(m_database.connectionName());
    if (opened != m_opened) {
        m_prepared.clear();
        m_opened = opened;
    }
}

QSqlQuery& TicketStore::run(const QString& statement, const QVariantList& values)
{
    // The save's statements are prepared once and run again with new values,
    // one round trip each, so a save costs little more than its insert.
    const QString connection = m_database.connectionName();
    dropStaleStatements();
    auto found = m_prepared.find(statement);
    if (found == m_prepared.end()) {
        QSqlQuery query(LiveConnection::ready(connection));
        if (!query.prepare(statement)) {
            LiveConnection::raise(connection, query.lastError());
        }
        found = m_prepared.insert(statement, query);
    }
    QSqlQuery& query = found.value();
    for (const QVariant& value : values) {
        // Qt sends a null text as NULL; a box left empty is the empty text.
        const bool nullText = value.typeId() == QMetaType::QString && value.toString().isNull();
        query.addBindValue(nullText ? QVariant(QString::fromLatin1("")) : value);
    }
    if (!query.exec()) {
        LiveConnection::raise(connection, query.lastError());
    }
    return query;
}

std::optional<QString> TicketStore::nextTicketNo()
{
    return NextTicketNumber(m_query);
}

bool TicketStore::numberInUse(const QString& ticketNo)
{
    QSqlQuery& query =
        run(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? UNION ALL SELECT 1 WHERE %3 LIMIT 1")
                .arg(QuoteIdentifier(Tickets), q("TICKETNO"), TicketNumberRetired()),
            {ticketNo, ticketNo});
    const bool used = query.next();
    query.finish();
    return used;
}

QString TicketStore::freeNumber(const QString& wanted)
{
    if (!wanted.isEmpty() && !numberInUse(wanted)) {
        return wanted;
    }
    std::optional<QString> candidate = nextTicketNo();
    // Numbers typed out of order may sit above the highest; step past them.
    while (candidate && numberInUse(*candidate)) {
        candidate = NextTicketNumberAfter(*candidate);
    }
    if (!candidate) {
        throw TicketNumbersFull();
    }
    return *candidate;
}

TicketStore::Target TicketStore::chooseTarget(const TicketForm& form)
{
    Target target;
    if (form.ticketMode != NewTicketMode) {
        m_query.setSql(
            QStringLiteral("SELECT serial, %1, %2 FROM %3 WHERE %4 = ? ORDER BY serial "
                           "FOR UPDATE")
                .arg(q("STATUS"), q("FWSCALENO"), QuoteIdentifier(Tickets), q("TICKETNO")),
            {form.ticketNo});
        m_query.open();
        const bool anyRow = !m_query.isEmpty();
        for (m_query.first(); !m_query.eof(); m_query.next()) {
            if (m_query.text(QStringLiteral("STATUS")) == QLatin1String("I")) {
                target.ticketNo = form.ticketNo;
                target.serial = m_query.value(QStringLiteral("serial"));
                target.firstScale = m_query.text(QStringLiteral("FWSCALENO"));
                break;
            }
        }
        m_query.close();
        if (target.serial.isValid()) {
            return target;
        }
        if (anyRow) {
            // A finished ticket is a legal record: it is never written over.
            throw Error(QStringLiteral("Ticket %1 is no longer open (it was completed on another "
                                       "workstation or is not a ticket waiting for its second "
                                       "weight).\nNothing was stored or printed.")
                            .arg(form.ticketNo));
        }
    }
    target.ticketNo = freeNumber(form.ticketNo);
    if (!form.ticketNo.isEmpty() && target.ticketNo != form.ticketNo) {
        target.numberTaken = form.ticketNo;
    }
    return target;
}

void TicketStore::write(const TicketForm& form, const Target& target)
{
    const ColumnValues columns = TicketColumns(form, target.ticketNo, target.firstScale);
    QStringList names;
    QVariantList values;
    for (const auto& [column, value] : columns) {
        names.append(QuoteIdentifier(column));
        values.append(value);
    }
    if (target.serial.isValid()) {
        QStringList assignments;
        for (const QString& name : names) {
            assignments.append(name + QStringLiteral(" = ?"));
        }
        values.append(target.serial);
        run(QStringLiteral("UPDATE %1 SET %2 WHERE serial = ?")
                .arg(QuoteIdentifier(Tickets), assignments.join(QStringLiteral(", "))),
            values);
    } else {
        run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(QuoteIdentifier(Tickets), names.join(QStringLiteral(", ")),
                     QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            values);
    }
}

namespace {

// The stock change of a completed ticket: |tare - gross|, taken out for direction "O".
QString stockChange(const TicketForm& form)
{
    const Decimal mass = (NumberFromBox(form.tare) - NumberFromBox(form.gross)).abs();
    return (form.direction == QLatin1String("O") ? -mass : mass).shortestText();
}

// Adds the change to the first product of that name; an empty stock counts as 0 and the
// result is the shortest decimal text.
QString stockUpdateStatement(const QString& condition)
{
    return QStringLiteral("UPDATE %1 SET %2 = trim_scale(coalesce(nullif(trim(%2), ''), "
                          "'0')::numeric + ?::numeric)::text WHERE serial = (SELECT serial FROM "
                          "%1 WHERE %3 = ? ORDER BY serial LIMIT 1)%4")
        .arg(q("Products"), q("INSTOCK"), q("NAME"), condition);
}

} // namespace

TicketStore::Insertion TicketStore::insertIfNumberFree(const TicketForm& form, bool moveStockToo)
{
    const ColumnValues columns = TicketColumns(form, form.ticketNo, QString());
    QStringList names;
    QStringList placeholders;
    QVariantList values;
    for (const auto& [column, value] : columns) {
        names.append(QuoteIdentifier(column));
        // A SELECT list does not take its types from the target columns as VALUES does.
        placeholders.append(column == QLatin1String("NUMNET") ? QStringLiteral("?::numeric")
                                                              : QStringLiteral("?::text"));
        values.append(value);
    }
    values.append(form.ticketNo);
    values.append(form.ticketNo);
    const QString ticketNo = q("TICKETNO");
    QString statement =
        QStringLiteral("WITH added AS (INSERT INTO %1 (%2) SELECT %3 WHERE NOT EXISTS (SELECT 1 "
                       "FROM %1 WHERE %4 = ?) AND NOT %5 RETURNING %4)")
            .arg(QuoteIdentifier(Tickets), names.join(QStringLiteral(", ")),
                 placeholders.join(QStringLiteral(", ")), ticketNo, TicketNumberRetired());
    // The stock moves in the same statement, and only when the row went in.
    if (moveStockToo) {
        statement +=
            QStringLiteral(", moved AS (%1)")
                .arg(stockUpdateStatement(QStringLiteral(" AND EXISTS (SELECT 1 FROM added)")));
        values.append(stockChange(form));
        values.append(form.goods);
    }
    // The statement's snapshot does not see its own row, so the highest number is
    // the greater of the stored highest and the row just added; the window then
    // needs no read of its own for the next proposal.
    statement +=
        QStringLiteral(" SELECT (SELECT count(*) FROM added), (SELECT max(n) FROM ((SELECT %1 AS n "
                       "FROM %2 WHERE %1 >= ? AND %1 <= ? ORDER BY %1 DESC LIMIT 1) UNION ALL "
                       "(SELECT %1 FROM added WHERE %1 >= ? AND %1 <= ?) UNION ALL SELECT %3) AS "
                       "highest)")
            .arg(ticketNo, QuoteIdentifier(Tickets), HighestRetiredTicketNumber());
    values << TicketNumberRangeLow << TicketNumberRangeHigh << TicketNumberRangeLow
           << TicketNumberRangeHigh << TicketNumberRangeLow << TicketNumberRangeHigh;
    QSqlQuery& query = run(statement, values);
    Insertion insertion;
    if (query.next() && query.value(0).toInt() == 1) {
        insertion.added = true;
        insertion.nextTicketNo = NextTicketNumberAfter(query.value(1).toString());
    }
    query.finish();
    return insertion;
}

void TicketStore::moveStock(const TicketForm& form)
{
    run(stockUpdateStatement(QString()), {stockChange(form), form.goods});
}

SaveOutcome TicketStore::save(const TicketForm& form, bool stockLevelControl, const Printer& print)
{
    LiveConnection::ready(m_database.connectionName());
    dropStaleStatements();
    Transaction transaction(m_database.connectionName());

    const bool printed = IsPrintedWeighing(form.weighType);
    // The first of two passes moves nothing; the stock moves when the ticket is completed.
    const bool movesStock = printed && stockLevelControl && !form.goods.isEmpty() &&
                            !form.direction.isEmpty() && form.weighType != WeighTypes::TareOnly;
    Target target;
    bool stockMoved = false;
    FaultPoint("ticket.before-insert");
    // The usual case, a new ticket under the proposed number, checks the number, adds
    // the row and moves the stock in one statement; a taken number falls back to the
    // full choice.
    Insertion insertion;
    if (form.ticketMode == NewTicketMode && !form.ticketNo.isEmpty()) {
        insertion = insertIfNumberFree(form, movesStock);
    }
    if (insertion.added) {
        target.ticketNo = form.ticketNo;
        stockMoved = movesStock;
    } else {
        target = chooseTarget(form);
        write(form, target);
        // Read under the lock too, so the proposal counts this ticket.
        insertion.nextTicketNo = nextTicketNo();
    }
    FaultPoint("ticket.after-insert");
    if (movesStock) {
        if (!stockMoved) {
            moveStock(form);
        }
        FaultPoint("ticket.after-stock");
    }
    if (printed) {
        FaultPoint("ticket.before-print");
        print(PrintoutOf(form, target.ticketNo));
        FaultPoint("ticket.after-print");
    }
    // Last, so the audit chain's lock is held only for the commit.
    recordEvents(form, target.ticketNo);
    FaultPoint("ticket.before-commit");
    if (const std::optional<QString> problem = transaction.commit()) {
        throw TicketNotStored(
            QStringLiteral("Ticket %1 was printed but the database did not store it:\n%2\n"
                           "The printed ticket is not valid; weigh the vehicle again.")
                .arg(target.ticketNo, *problem));
    }
    FaultPoint("ticket.after-commit");
    return {target.ticketNo, target.numberTaken, insertion.nextTicketNo};
}

void TicketStore::recordEvents(const TicketForm& form, const QString& ticketNo)
{
    AuditRecorder recorder(m_database);
    if (form.manualWeighing) {
        recorder.record({AuditKind::ManualWeighing,
                         ticketNo,
                         Tickets,
                         {},
                         AuditJson({{QStringLiteral("gross"), form.gross},
                                    {QStringLiteral("tare"), form.tare},
                                    {QStringLiteral("liveWeight"), form.liveWeight}}),
                         {}});
    }
    if (form.priceOverridden) {
        recorder.record({AuditKind::PriceOverridden,
                         ticketNo,
                         Tickets,
                         {},
                         AuditJson({{QStringLiteral("price"), form.priceBox},
                                    {QStringLiteral("pricePerUnit"), form.pricePerUnit}}),
                         {}});
    }
}

void TicketStore::recordReprint(const TicketRow& row)
{
    const QString ticketNo = row.value(QStringLiteral("TICKETNO"));
    AuditRecorder recorder(m_database);
    m_database.inTransaction([&] {
        recorder.record({AuditKind::TicketReprinted,
                         ticketNo,
                         Tickets,
                         {},
                         AuditJson({{QStringLiteral("REGO"), row.value(QStringLiteral("REGO"))},
                                    {QStringLiteral("NET"), row.value(QStringLiteral("NET"))}}),
                         {}});
    });
}

std::optional<TicketRow> TicketStore::find(const QString& ticketNo)
{
    m_query.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY serial LIMIT 1")
                       .arg(QuoteIdentifier(Tickets), q("TICKETNO")),
                   {ticketNo});
    m_query.open();
    std::optional<TicketRow> row;
    if (!m_query.isEmpty()) {
        row.emplace();
        for (const QString& field : m_query.fieldNames()) {
            row->insert(field, m_query.text(field));
        }
    }
    m_query.close();
    return row;
}

bool TicketStore::cancel(const QString& ticketNo)
{
    m_query.setSql(QStringLiteral("DELETE FROM %1 WHERE serial = (SELECT serial FROM %1 WHERE %2 "
                                  "= ? ORDER BY serial LIMIT 1) RETURNING serial")
                       .arg(QuoteIdentifier(Tickets), q("TICKETNO")),
                   {ticketNo});
    m_query.open();
    const bool deleted = !m_query.isEmpty();
    m_query.close();
    return deleted;
}

QStringList TicketStore::openTickets(const QString& rego)
{
    BuildKeyRangeQuery(m_query, Tickets, QStringLiteral("REGO"), rego, QStringLiteral("STATUS"),
                       QStringLiteral("I"), QStringLiteral("I"), QString());
    QStringList numbers;
    for (m_query.first(); !m_query.eof(); m_query.next()) {
        if (m_query.text(QStringLiteral("REGO")) != rego ||
            m_query.text(QStringLiteral("STATUS")) != QLatin1String("I")) {
            break;
        }
        numbers.append(m_query.text(QStringLiteral("TICKETNO")));
    }
    m_query.close();
    return numbers;
}

TicketPrintout TicketStore::PrintoutOf(const TicketForm& form, const QString& ticketNo)
{
    TicketPrintout printout;
    printout.FIRSTWGT = form.tare;
    printout.SECONDWGT = form.gross;
    printout.TICKETNO = ticketNo;
    printout.TIME = form.timeBox;
    printout.REGO = form.rego;
    printout.GOODS = form.goods;
    printout.dateBox = form.dateBox;
    printout.client = form.client;
    printout.account = form.account;
    printout.priceBox = form.priceBox;
    printout.customText = form.custom;
    printout.customLabel = form.customLabel;
    printout.customShown = form.customShown;
    printout.WeighType = form.weighType;
    printout.ContentsOnly = form.contentsOnly;
    printout.DriverCodeEntered = form.driverCodeEntered;
    printout.TruckDriver = form.truckDriver;
    return printout;
}

TicketPrintout TicketStore::ReprintOf(const TicketRow& row, const TicketForm& window)
{
    TicketPrintout printout;
    printout.FIRSTWGT = row.value(QStringLiteral("FIRSTWGT"));
    printout.SECONDWGT = row.value(QStringLiteral("SECONDWGT"));
    printout.TICKETNO = row.value(QStringLiteral("TICKETNO"));
    printout.TIME = row.value(QStringLiteral("TIME"));
    printout.REGO = row.value(QStringLiteral("REGO"));
    printout.GOODS = row.value(QStringLiteral("GOODS"));
    printout.dateBox = DateBoxFromColumn(row.value(QStringLiteral("DATE")));
    printout.client = row.value(QStringLiteral("CLIENTNAME"));
    printout.account = row.value(QStringLiteral("ACCOUNT"));
    printout.priceBox = row.value(QStringLiteral("PRICETOPAY"));
    printout.customLabel = window.customLabel;
    printout.customShown = window.customShown;
    for (int i = 1; i <= 6; ++i) {
        printout.customText.at(i) =
            window.customShown.at(i) ? row.value(QStringLiteral("CUSTOM%1").arg(i)) : QString();
    }
    const QString type = row.value(QStringLiteral("TYPE"));
    printout.WeighType = type;
    printout.ContentsOnly = IsContentsType(type);
    printout.DriverCodeEntered = false;
    printout.TruckDriver = row.value(QStringLiteral("DRIVER"));
    return printout;
}

} // namespace kv
