/*
 * Keeps a whole result set in memory (m_record and m_rows) and walks it with a cursor (m_current,
 * m_bof, m_eof) through the states Inactive, Browse, Edit and Insert. open() runs the statement
 * and copies every row. Edits collect in m_pending until post() sends an INSERT or UPDATE with
 * RETURNING and stores the row the database sends back. Writing back needs m_table to be set and a
 * serial column in the result, because rows are addressed by serial. Each change to m_rows is
 * bracketed by calls to the attached QueryModel, each cursor move emits currentRowChanged, and
 * moving or appending while a row is in Edit or Insert posts that row first.
 */
#include "sql_query.h"

#include "db_error.h"
#include "live_connection.h"
#include "prepared_statements.h"
#include "query_model.h"
#include "quote_identifier.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace kv {

namespace {

const QString SerialField = QStringLiteral("serial");

// Values are compared as text, so 5 and "5" are equal; two nulls are equal, but a null and an
// empty string are not.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull()) {
        return a.isNull() == b.isNull();
    }
    return a.toString() == b.toString();
}

} // namespace

SqlQuery::SqlQuery(QString connectionName, const QString& name, QObject* parent)
    : QObject(parent), m_connectionName(std::move(connectionName))
{
    setObjectName(name);
}

SqlQuery::~SqlQuery() = default;

void SqlQuery::clearSql()
{
    m_lines.clear();
    m_values.clear();
}

void SqlQuery::addSql(const QString& line)
{
    m_lines.append(line);
}

void SqlQuery::setSql(const QString& statement, const QVariantList& values)
{
    // Replaces both the lines and the bound values, whereas addSql appends a line and keeps the
    // values.
    m_lines = QStringList{statement};
    m_values = values;
}

QVariant BoundValue(const QVariant& value)
{
    // A null QString is sent as an empty, non-null string; every other value, including a null of
    // another type, passes through unchanged.
    const bool emptyText = value.typeId() == QMetaType::QString && value.toString().isNull();
    return emptyText ? QVariant(QString::fromLatin1("")) : value;
}

QString SqlQuery::sql() const
{
    return m_lines.join(QLatin1Char('\n'));
}

void SqlQuery::addBindValue(const QVariant& value)
{
    m_values.append(value);
}

QSqlDatabase SqlQuery::connection() const
{
    QSqlDatabase db = LiveConnection::ready(m_connectionName);
    // An invalid or closed connection throws DbError, naming the query, before any statement is
    // attempted.
    if (!db.isValid() || !db.isOpen()) {
        throw DbError(QStringLiteral("%1: the database is not connected").arg(objectName()));
    }
    return db;
}

// The returned reference points either into scratch or into the prepared-statement cache, and the
// observer sees each statement before it runs.
QSqlQuery& SqlQuery::run(std::optional<QSqlQuery>& scratch, const QString& statement,
                         const QVariantList& values, bool forwardOnly) const
{
    if (m_observer) {
        m_observer(statement);
    }
    if (values.isEmpty()) {
        // Statements the server cannot prepare (CREATE DATABASE, ...) go as they are.
        scratch.emplace(connection());
        scratch->setForwardOnly(forwardOnly);
        if (!scratch->exec(statement)) {
            LiveConnection::raise(m_connectionName, scratch->lastError());
        }
        return *scratch;
    }
    connection(); // a closed connection is reported as such
    // A second attempt happens only after a stale cached plan. Any other error, or a second
    // failure, goes to raise, and the loop ends only by returning or through that call.
    for (int attempt = 1;; ++attempt) {
        QSqlQuery& query = PreparedStatements::get(m_connectionName, statement, forwardOnly);
        for (int i = 0; i < values.size(); ++i) {
            query.bindValue(i, BoundValue(values.at(i)));
        }
        if (query.exec()) {
            return query;
        }
        const QSqlError error = query.lastError();
        // A table changed since the statement was prepared ("Update Program"
        // adds a column): prepared afresh, it runs as it would have the first time.
        const bool stale = error.databaseText().contains(QLatin1String("cached plan"));
        if (stale) {
            PreparedStatements::drop(m_connectionName, statement, forwardOnly);
        }
        if (!stale || attempt > 1) {
            LiveConnection::raise(m_connectionName, error);
        }
    }
}

void SqlQuery::open()
{
    // close() runs first, so a statement that throws leaves the query Inactive with no rows.
    close();
    std::optional<QSqlQuery> scratch;
    QSqlQuery& query = run(scratch, sql(), m_values, true);
    // A statement that yields no result set (an UPDATE, for example) is refused here; such
    // statements go through execSql.
    if (!query.isSelect()) {
        throw DbError(
            QStringLiteral("%1: the statement returned no rows to show").arg(objectName()));
    }
    QSqlRecord record = query.record();
    const int fields = record.count();
    std::vector<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(fields);
        for (int i = 0; i < fields; ++i) {
            row.append(query.value(i));
        }
        rows.push_back(std::move(row));
    }
    // An error met while fetching rows is raised instead of being treated as the end of the
    // result.
    if (query.lastError().isValid()) {
        LiveConnection::raise(m_connectionName, query.lastError());
    }
    setRows(std::move(record), std::move(rows));
}

void SqlQuery::setRows(QSqlRecord record, std::vector<QVariantList> rows)
{
    if (m_model) {
        m_model->beginReset();
    }
    m_record = std::move(record);
    m_rows = std::move(rows);
    m_state = State::Browse;
    // After setRows the cursor is on row 0 with bof true; with no rows it is -1 and both flags are
    // true.
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    if (m_model) {
        m_model->endReset();
    }
    emit currentRowChanged(m_current);
}

void SqlQuery::execSql()
{
    close();
    std::optional<QSqlQuery> scratch;
    run(scratch, sql(), m_values, false);
}

void SqlQuery::close()
{
    if (m_state == State::Inactive) {
        return;
    }
    if (m_model) {
        m_model->beginReset();
    }
    m_state = State::Inactive;
    m_record = QSqlRecord();
    m_rows.clear();
    m_pending = {};
    m_current = -1;
    m_eof = true;
    m_bof = true;
    if (m_model) {
        m_model->endReset();
    }
}

void SqlQuery::requireActive(const char* operation) const
{
    if (m_state == State::Inactive) {
        throw DbError(QStringLiteral("%1: cannot %2 a closed query")
                          .arg(objectName(), QLatin1String(operation)));
    }
}

void SqlQuery::checkBrowse()
{
    // The pending row is posted first, and post can throw, so a move may fail and leave the row
    // still pending.
    if (m_state == State::Edit || m_state == State::Insert) {
        post();
    }
}

void SqlQuery::moveTo(int row)
{
    if (row != m_current) {
        m_current = row;
        emit currentRowChanged(m_current);
    }
}

void SqlQuery::setRecNo(int row)
{
    requireActive("move in");
    checkBrowse();
    if (row < 0 || row >= recordCount()) {
        throw DbError(QStringLiteral("%1: there is no row %2").arg(objectName()).arg(row));
    }
    m_bof = false;
    m_eof = false;
    moveTo(row);
}

void SqlQuery::first()
{
    requireActive("move in");
    checkBrowse();
    m_bof = true;
    m_eof = m_rows.empty();
    moveTo(m_rows.empty() ? -1 : 0);
}

void SqlQuery::last()
{
    requireActive("move in");
    checkBrowse();
    // With no rows this moves to -1 and leaves both bof and eof true.
    m_eof = true;
    m_bof = m_rows.empty();
    moveTo(recordCount() - 1);
}

void SqlQuery::next()
{
    requireActive("move in");
    checkBrowse();
    m_bof = false;
    // On the last row the cursor stays put and only eof is set; loops of the form first; !eof();
    // next() depend on this.
    if (m_current + 1 < recordCount()) {
        m_eof = false;
        moveTo(m_current + 1);
    } else {
        m_eof = true;
    }
}

void SqlQuery::prior()
{
    requireActive("move in");
    checkBrowse();
    m_eof = false;
    if (m_current > 0) {
        m_bof = false;
        moveTo(m_current - 1);
    } else {
        // On the first row, or with no row, the cursor stays put and only bof is set.
        m_bof = true;
    }
}

QStringList SqlQuery::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < m_record.count(); ++i) {
        names.append(m_record.fieldName(i));
    }
    return names;
}

// An exact match wins. Otherwise the first case-insensitive match is used, so "name" finds NAME
// when there is no field spelled "name".
int SqlQuery::fieldIndex(const QString& column) const
{
    for (int i = 0; i < m_record.count(); ++i) {
        if (m_record.fieldName(i) == column) {
            return i;
        }
    }
    for (int i = 0; i < m_record.count(); ++i) {
        if (m_record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

int SqlQuery::requireField(const QString& column) const
{
    const int field = fieldIndex(column);
    if (field < 0) {
        throw DbError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), column));
    }
    return field;
}

QVariant SqlQuery::value(const QString& column) const
{
    requireActive("read");
    const int field = requireField(column);
    // While the row is being edited or inserted, reads come from the pending values, including
    // fields not yet assigned.
    if (m_state == State::Edit || m_state == State::Insert) {
        return m_pending.values.at(field);
    }
    if (m_current < 0) {
        return {};
    }
    return m_rows[static_cast<size_t>(m_current)].at(field);
}

QString SqlQuery::text(const QString& column) const
{
    const QVariant found = value(column);
    return found.isNull() ? QString() : found.toString();
}

QVariant SqlQuery::valueAt(int row, int field) const
{
    if (row < 0 || row >= recordCount() || field < 0 || field >= m_record.count()) {
        return {};
    }
    // Only Edit is substituted here: a row in Insert is not in m_rows yet, so no row index can
    // point at it.
    if (row == m_current && (m_state == State::Edit)) {
        return m_pending.values.at(field);
    }
    return m_rows[static_cast<size_t>(row)].at(field);
}

bool SqlQuery::canWriteBack() const
{
    return !m_table.isEmpty() && fieldIndex(SerialField) >= 0;
}

void SqlQuery::requireWriteBack() const
{
    if (!canWriteBack()) {
        throw DbError(
            QStringLiteral("%1: the rows of this query cannot be changed").arg(objectName()));
    }
}

void SqlQuery::append()
{
    requireActive("append to");
    requireWriteBack();
    checkBrowse();
    // Pending values start as nulls with no field assigned; post then sends only the fields
    // setValue touched.
    m_pending.values = QVariantList(m_record.count());
    m_pending.assigned.assign(static_cast<size_t>(m_record.count()), false);
    m_state = State::Insert;
}

void SqlQuery::edit()
{
    requireActive("edit");
    requireWriteBack();
    // Calling edit again while already in Edit or Insert keeps the changes gathered so far.
    if (m_state == State::Edit || m_state == State::Insert) {
        return;
    }
    if (m_current < 0) {
        throw DbError(QStringLiteral("%1: there is no row to edit").arg(objectName()));
    }
    m_pending.values = m_rows[static_cast<size_t>(m_current)];
    m_pending.assigned.assign(static_cast<size_t>(m_record.count()), false);
    m_state = State::Edit;
}

void SqlQuery::setValue(const QString& column, const QVariant& value)
{
    if (m_state != State::Edit && m_state != State::Insert) {
        throw DbError(QStringLiteral("%1: not in edit or insert mode").arg(objectName()));
    }
    const int field = requireField(column);
    m_pending.values[field] = value;
    // The serial field can be assigned, but post skips it.
    m_pending.assigned[static_cast<size_t>(field)] = true;
}

QString SqlQuery::columnList() const
{
    QStringList columns;
    for (int i = 0; i < m_record.count(); ++i) {
        columns.append(QuoteIdentifier(m_record.fieldName(i)));
    }
    return columns.join(QLatin1Char(','));
}

// Reads one row of the result in m_record's field order and drains any remaining rows; no row at
// all means the target row has vanished, which throws.
QVariantList SqlQuery::rowOf(QSqlQuery& query) const
{
    const bool found = query.next();
    QVariantList row;
    if (found) {
        for (int i = 0; i < m_record.count(); ++i) {
            row.append(query.value(i));
        }
    }
    // The rows are read; a forward-only result must not stay pending.
    while (query.isForwardOnly() && query.next()) {
    }
    if (!found) {
        throw DbError(
            QStringLiteral("%1: the row was changed or deleted by another user").arg(objectName()));
    }
    return row;
}

QVariantList SqlQuery::readRow(const QVariant& serial) const
{
    std::optional<QSqlQuery> scratch;
    QSqlQuery& query =
        run(scratch,
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                .arg(columnList(), QuoteIdentifier(m_table), QuoteIdentifier(SerialField)),
            {serial}, true);
    return rowOf(query);
}

void SqlQuery::post()
{
    if (m_state != State::Edit && m_state != State::Insert) {
        return;
    }
    // Needed for an insert too: a result with no serial column throws here before anything is
    // sent.
    const int serialField = requireField(SerialField);
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < m_record.count(); ++i) {
        if (i == serialField) {
            continue;
        }
        const QVariant& pending = m_pending.values.at(i);
        // An insert sends the fields that setValue assigned. An edit sends the fields whose value
        // differs from the buffered row by sameValue, so re-entering the same text sends nothing.
        const bool changed =
            m_state == State::Insert
                ? m_pending.assigned[static_cast<size_t>(i)]
                : !sameValue(pending, m_rows[static_cast<size_t>(m_current)].at(i));
        if (changed) {
            columns.append(QuoteIdentifier(m_record.fieldName(i)));
            values.append(pending);
        }
    }

    // The written row comes back with the statement, as the database holds it:
    // one round trip instead of writing and reading it back.
    std::optional<QSqlQuery> scratch;
    if (m_state == State::Insert) {
        QString statement;
        // When nothing was assigned, every column takes its server default.
        if (columns.isEmpty()) {
            statement = QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2")
                            .arg(QuoteIdentifier(m_table), columnList());
        } else {
            QStringList marks;
            marks.fill(QStringLiteral("?"), columns.size());
            statement = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                            .arg(QuoteIdentifier(m_table), columns.join(QLatin1Char(',')),
                                 marks.join(QLatin1Char(',')), columnList());
        }
        QSqlQuery& query = run(scratch, statement, values, false);
        // Only a reported size of zero counts as a failure; an unknown size (-1) falls through to
        // rowOf.
        if (!query.isActive() || query.size() == 0) {
            throw DbError(QStringLiteral("%1: the new row was not stored").arg(objectName()));
        }
        const QVariantList row = rowOf(query);
        // The new row goes to the end of the buffer, whatever the statement's ORDER BY, and the
        // cursor moves onto it.
        const int at = recordCount();
        if (m_model) {
            m_model->beginInsert(at);
        }
        m_rows.push_back(row);
        m_state = State::Browse;
        m_pending = {};
        if (m_model) {
            m_model->endInsert();
        }
        m_bof = false;
        m_eof = false;
        moveTo(at);
        return;
    }

    const QVariant serial = m_rows[static_cast<size_t>(m_current)].at(serialField);
    // An edit with no changed field sends no statement and simply returns to Browse.
    if (!columns.isEmpty()) {
        QStringList assignments;
        for (const QString& column : columns) {
            assignments.append(column + QStringLiteral(" = ?"));
        }
        // The serial is bound last, matching the WHERE placeholder that follows the SET
        // placeholders.
        values.append(serial);
        QSqlQuery& query =
            run(scratch,
                QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? RETURNING %4")
                    .arg(QuoteIdentifier(m_table), assignments.join(QLatin1Char(',')),
                         QuoteIdentifier(SerialField), columnList()),
                values, false);
        m_rows[static_cast<size_t>(m_current)] = rowOf(query);
    }
    m_state = State::Browse;
    m_pending = {};
    if (m_model) {
        m_model->rowChanged(m_current);
    }
}

void SqlQuery::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert) {
        return;
    }
    const bool wasEdit = m_state == State::Edit;
    m_state = State::Browse;
    m_pending = {};
    // A cancelled insert never reached m_rows, so only a cancelled edit needs the grid to drop the
    // pending values it was showing.
    if (wasEdit && m_model) {
        m_model->rowChanged(m_current);
    }
}

void SqlQuery::deleteRow()
{
    requireActive("delete from");
    requireWriteBack();
    // Deleting a row that is still being inserted only discards it; nothing is sent.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    if (m_current < 0) {
        throw DbError(QStringLiteral("%1: cannot delete from an empty query").arg(objectName()));
    }
    const int row = m_current;
    const QVariant serial = m_rows[static_cast<size_t>(row)].at(requireField(SerialField));
    std::optional<QSqlQuery> scratch;
    run(scratch,
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
            .arg(QuoteIdentifier(m_table), QuoteIdentifier(SerialField)),
        {serial}, false);
    if (m_model) {
        m_model->beginRemove(row);
    }
    m_rows.erase(m_rows.begin() + row);
    if (m_model) {
        m_model->endRemove();
    }
    // Setting -2 makes moveTo emit even when the new index equals the old one. Deleting row 2 of 5
    // leaves the cursor at 2, on the former row 3; deleting row 4 of 5 moves it to 3.
    m_current = -2; // forces the signal below
    m_eof = m_rows.empty();
    m_bof = m_rows.empty();
    moveTo(m_rows.empty() ? -1 : std::min(row, recordCount() - 1));
}

bool SqlQuery::locate(const QString& column, const QVariant& value)
{
    requireActive("search");
    checkBrowse();
    const int field = requireField(column);
    // A linear scan using sameValue; with no match, the cursor and both flags stay as they were.
    for (int row = 0; row < recordCount(); ++row) {
        if (sameValue(m_rows[static_cast<size_t>(row)].at(field), value)) {
            m_bof = false;
            m_eof = false;
            moveTo(row);
            return true;
        }
    }
    return false;
}

// Writes one column straight to the database without entering Edit; any pending row is posted
// first.
void SqlQuery::updateCell(int row, int field, const QVariant& value)
{
    requireActive("edit");
    requireWriteBack();
    checkBrowse();
    const int serialField = requireField(SerialField);
    if (row < 0 || row >= recordCount() || field < 0 || field >= m_record.count() ||
        field == serialField) {
        throw DbError(QStringLiteral("%1: there is no such cell to change").arg(objectName()));
    }
    if (fieldReadOnly(m_record.fieldName(field))) {
        throw DbError(QStringLiteral("%1: %2 cannot be changed here")
                          .arg(objectName(), m_record.fieldName(field)));
    }
    const QVariant serial = m_rows[static_cast<size_t>(row)].at(serialField);
    std::optional<QSqlQuery> scratch;
    try {
        run(scratch,
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                .arg(QuoteIdentifier(m_table), QuoteIdentifier(m_record.fieldName(field)),
                     QuoteIdentifier(SerialField)),
            {value, serial}, false);
    } catch (const DbError&) {
        // Show what the database holds, then let the caller report the refusal.
        try {
            m_rows[static_cast<size_t>(row)] = readRow(serial);
        } catch (const DbError&) {
        }
        if (m_model) {
            m_model->rowChanged(row);
        }
        throw;
    }
    // After a successful write the whole row is read back, so the buffer holds whatever the
    // database now stores for it.
    m_rows[static_cast<size_t>(row)] = readRow(serial);
    if (m_model) {
        m_model->rowChanged(row);
    }
}

void SqlQuery::setDisplayLabel(const QString& column, const QString& label)
{
    // Labels are keyed in upper case, so lookups ignore case, and a column with no label shows its
    // own name.
    m_labels.insert(column.toUpper(), label);
    if (m_model) {
        m_model->headersChanged();
    }
}

QString SqlQuery::displayLabel(const QString& column) const
{
    return m_labels.value(column.toUpper(), column);
}

void SqlQuery::setFieldVisible(const QString& column, bool visible)
{
    // The change is bracketed by a reset because the model rebuilds its column map in endReset.
    if (m_model) {
        m_model->beginReset();
    }
    m_visible.insert(column.toUpper(), visible);
    if (m_model) {
        m_model->endReset();
    }
}

bool SqlQuery::fieldVisible(const QString& column) const
{
    const auto found = m_visible.constFind(column.toUpper());
    if (found != m_visible.constEnd()) {
        return *found;
    }
    // With no setting, only a field named exactly "serial" is hidden.
    return column != SerialField;
}

void SqlQuery::setFieldReadOnly(const QString& column, bool readOnly)
{
    m_readOnly.insert(column.toUpper(), readOnly);
}

bool SqlQuery::fieldReadOnly(const QString& column) const
{
    return m_readOnly.value(column.toUpper(), false);
}

QueryModel* SqlQuery::model()
{
    // Created once, on first request, and owned by the query as its QObject parent.
    if (!m_model) {
        m_model = new QueryModel(*this);
    }
    return m_model;
}

} // namespace kv
