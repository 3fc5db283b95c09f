#include "ticket_list_model.h"

#include "config/settings.h"
#include "core/errors.h"
#include "db/background_count.h"
#include "db/database.h"
#include "db/list_indexes.h"
#include "db/quote_identifier.h"
#include "db/sql_query.h"
#include "ui/presenter.h"

#include <QTimer>
#include <algorithm>
#include <iterator>

namespace kv {

namespace {

// Pages kept in memory; scrolling further reads them again.
constexpr int CachedPages = 50;

// Server memory for gathering a search's matches: enough to keep the rows of
// a ten-million-ticket site exactly.
constexpr int GatheringMemoryMB = 64;

// What finding a search's matches costs, in microseconds, measured on
// sites of a million and ten million tickets: each match the search index
// hands over to be sorted, and each value of a sort column stepped through
// (an index descent).
constexpr double GatheredMatchCost = 25;
constexpr double ValueStepCost = 50;

QString likePattern(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

TicketListModel::TicketListModel(Database& database, QObject* parent)
    : QAbstractTableModel(parent), m_database(database),
      // A query of its own: the shared ticket query keeps what its other users selected.
      m_query(std::make_unique<SqlQuery>(database.connectionName(), QStringLiteral("qrTicketList")))
{}

TicketListModel::~TicketListModel() = default;

void TicketListModel::select(const QString& tableName, const SettingsRecord& settings)
{
    QString table;
    QString rangeColumn;
    QStringList order;
    if (tableName == QLatin1String("Tickets")) {
        table = QStringLiteral("Tickets");
        rangeColumn = QStringLiteral("TICKETNO");
        order = {rangeColumn};
    } else if (tableName == QLatin1String("Items")) {
        table = QStringLiteral("Itemtransactions");
        rangeColumn = QStringLiteral("Date");
        order = {QStringLiteral("Date"), QStringLiteral("Time")};
    } else {
        throw Error(QStringLiteral("There is no list of \"%1\".").arg(tableName));
    }

    beginResetModel();
    m_pages.clear();
    m_failureReported = false;
    const bool sameTable = table == m_table;
    m_table = table;
    m_rangeColumn = rangeColumn;
    m_defaultOrder = order;
    m_hidden.clear();
    m_rows = 0;
    if (!sameTable) {
        m_sortColumn = -1;
    }
    try {
        readFields();
        if (m_table == QLatin1String("Tickets")) {
            for (int n = 1; n <= 6; ++n) {
                const QString field = QStringLiteral("CUSTOM%1").arg(n);
                const int column = columnOfField(field);
                if (column < 0) {
                    continue;
                }
                if (settings.CustomLabel[n].isEmpty()) {
                    m_hidden.append(field);
                } else {
                    m_fields[column].title = settings.CustomLabel[n];
                }
            }
        }
        if (m_sortColumn >= static_cast<int>(m_fields.size())) {
            m_sortColumn = -1;
        }
        recount();
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void TicketListModel::readFields()
{
    m_query->setSql(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                   "WHERE table_schema = current_schema() AND table_name = ? "
                                   "ORDER BY ordinal_position"),
                    {m_table});
    m_query->open();
    m_fields.clear();
    for (m_query->first(); !m_query->eof(); m_query->next()) {
        const QString name = m_query->text(QStringLiteral("column_name"));
        // The row key means nothing to the operator.
        if (name == QLatin1String("serial")) {
            continue;
        }
        const QString type = m_query->text(QStringLiteral("data_type"));
        m_fields.push_back(
            {name, name, type.contains(QLatin1String("char")) || type == QLatin1String("text")});
    }
    m_query->close();
}

void TicketListModel::recount()
{
    m_pages.clear();
    m_pageStarts.clear();
    m_counting.reset();
    m_walkRate = 0;
    m_splitting = false;
    if (!m_search.isEmpty()) {
        m_splitting = splittingPays();
        // The first rows of the order tell whether matches are common; when
        // they are, walking the order fills a page sooner than the index,
        // whose cost grows with every match on the site.
        std::optional<std::vector<QVariantList>> probe =
            readWalkedMatches(0, PageRows + 1, ProbeRows, 0);
        if (!probe) {
            m_counted = false;
            m_more = false;
            m_rows = 0;
            return;
        }
        const int probeMatches = static_cast<int>(probe->size());
        if (probeMatches > PageRows || walkingPays(probeMatches)) {
            m_walkRate = static_cast<double>(probeMatches) / ProbeRows;
            // The walk goes on after the rows looked through.
            const int wanted = PageRows + 1 - probeMatches;
            std::optional<std::vector<QVariantList>> rest =
                wanted > 0 ? readWalkedMatches(0, wanted, rowsToWalk(PageRows + 1), ProbeRows)
                           : std::vector<QVariantList>{};
            if (rest && static_cast<int>(rest->size()) == wanted) {
                std::move(rest->begin(), rest->end(), std::back_inserter(*probe));
                takeFirstRows(std::move(*probe));
                return;
            }
            m_walkRate = 0;
        }
        if (m_splitting) {
            std::optional<std::vector<QVariantList>> rows =
                readSplitMatches(0, PageRows + 1, nullptr);
            if (!rows) {
                m_counted = false;
                m_more = false;
                m_rows = 0;
                return;
            }
            takeFirstRows(std::move(*rows));
            return;
        }
        // Otherwise, or when the walk ran short, the index finds them; every match is gathered to
        // be sorted anyway, so they are counted too.
        QVariantList values;
        const QString where = whereClause(values);
        values.append(PageRows);
        m_counted = true;
        m_more = false;
        m_rows = 0;
        std::optional<std::vector<QVariantList>> rows = readGathered(
            QStringLiteral("WITH found AS MATERIALIZED (SELECT %1, serial FROM %2 WHERE %3) "
                           "SELECT %1, count(*) OVER () AS kv_found FROM found ORDER BY %4 "
                           "LIMIT ?")
                .arg(columnList(), QuoteIdentifier(m_table), where, orderClause(false)),
            values, false);
        if (!rows || rows->empty()) {
            return;
        }
        m_rows = rows->front().constLast().toInt();
        for (QVariantList& row : *rows) {
            row.removeLast();
        }
        m_pages.insert(0, std::move(*rows));
        return;
    }
    m_counted = true;
    m_more = false;
    QVariantList values;
    const QString where = whereClause(values);
    const QString count = QStringLiteral("SELECT count(*) AS n FROM %1 WHERE %2")
                              .arg(QuoteIdentifier(m_table), where);
    if (estimatedRows() >= m_backgroundCountFrom) {
        countInBackground(count, values);
        return;
    }
    m_query->setSql(count, values);
    m_query->open();
    m_rows = m_query->value(QStringLiteral("n")).toInt();
    m_query->close();
}

void TicketListModel::countInBackground(const QString& statement, const QVariantList& values)
{
    // Counting ten million rows takes the server a second; the first page is
    // shown meanwhile and more are read as it is scrolled.
    if (!showFirstPage()) {
        return;
    }
    m_counting = std::make_unique<BackgroundCount>(m_database.parameters(), statement, values);
    const int generation = ++m_countGeneration;
    connect(
        m_counting.get(), &QThread::finished, this,
        [this, generation] {
            if (generation == m_countGeneration && m_counting) {
                takeCount();
            }
        },
        Qt::QueuedConnection);
    m_counting->start(QThread::LowPriority);
}

void TicketListModel::takeCount()
{
    const std::unique_ptr<BackgroundCount> counting = std::move(m_counting);
    if (!counting->rows()) {
        // The list goes on being read as it is scrolled.
        reportFailure(counting->failure());
        return;
    }
    const int rows = static_cast<int>(*counting->rows());
    if (rows < m_rows) {
        // Tickets went while it counted: the rows read may no longer be the first.
        beginResetModel();
        m_pages.clear();
        m_rows = rows;
        m_counted = true;
        m_more = false;
        endResetModel();
        return;
    }
    m_counted = true;
    m_more = false;
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}

double TicketListModel::estimatedRows()
{
    // The server's own estimate: enough to choose how to read.
    m_query->setSql(QStringLiteral("SELECT reltuples::bigint AS n FROM pg_catalog.pg_class "
                                   "WHERE oid = to_regclass(?)"),
                    {QuoteIdentifier(m_table)});
    m_query->open();
    const double rows = m_query->value(QStringLiteral("n")).toDouble();
    m_query->close();
    return rows;
}

bool TicketListModel::walkingPays(int probeMatches)
{
    if (probeMatches == 0) {
        return false;
    }
    const double rows = std::max<double>(ProbeRows, estimatedRows());
    // Walking reads about PageRows / rate rows, at some 2.5 us each; the
    // index reads every match, rate * rows of them, at some 25 us each
    // (measured on a site of a million tickets).
    const double rate = static_cast<double>(probeMatches) / ProbeRows;
    constexpr double WalkedRowCost = 2.5;
    return PageRows / rate * WalkedRowCost < rate * rows * GatheredMatchCost;
}

QString TicketListModel::whereClause(QVariantList& values) const
{
    QString where = rangeCondition(values);
    if (!m_search.isEmpty()) {
        where += QStringLiteral(" AND ") + searchCondition(values);
    }
    return where;
}

QString TicketListModel::rangeCondition(QVariantList& values) const
{
    // Every row with a number (or a date), whatever it starts with.
    values.append(QString());
    return QuoteIdentifier(m_rangeColumn) + QStringLiteral(" >= ?");
}

QStringList TicketListModel::orderTerms() const
{
    if (m_sortColumn >= 0) {
        const Field& field = m_fields[static_cast<std::size_t>(m_sortColumn)];
        QStringList terms = SortTerms({field.name, field.isText}, true);
        for (QString& term : terms) {
            term.chop(4); // " ASC"
        }
        return terms;
    }
    QStringList terms;
    for (const QString& name : m_defaultOrder) {
        terms.append(QuoteIdentifier(name));
    }
    terms.append(QuoteIdentifier(QStringLiteral("serial")));
    return terms;
}

bool TicketListModel::ascending(bool reversed) const
{
    const bool sortedUp = m_sortColumn < 0 || m_sortOrder == Qt::AscendingOrder;
    return sortedUp != reversed;
}

QString TicketListModel::orderClause(bool reversed) const
{
    const QString direction =
        ascending(reversed) ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    QStringList terms = orderTerms();
    for (QString& term : terms) {
        term += direction;
    }
    return terms.join(QLatin1Char(','));
}

QStringList TicketListModel::keyColumns() const
{
    if (m_sortColumn >= 0) {
        return {m_fields[static_cast<std::size_t>(m_sortColumn)].name};
    }
    return m_defaultOrder;
}

QString TicketListModel::keyList() const
{
    // Named apart from the columns, which the order names.
    QStringList keys;
    for (const QString& column : keyColumns()) {
        keys.append(
            QStringLiteral("%1::text AS kv_key%2").arg(QuoteIdentifier(column)).arg(keys.size()));
    }
    keys.append(QStringLiteral("serial::text AS kv_serial"));
    return keys.join(QLatin1Char(','));
}

void TicketListModel::rememberPageStarts(int first, const std::vector<QVariantList>& rows) const
{
    // A row comparison leaves out rows whose key holds a null, and with
    // more than one column those can sort among the others: such pages are
    // found by walking from the top instead.
    if (keyColumns().size() != 1) {
        return;
    }
    const qsizetype keyAt = static_cast<qsizetype>(m_fields.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = first + static_cast<int>(i);
        if ((row + 1) % PageRows != 0) {
            continue;
        }
        const QVariantList key = rows[i].mid(keyAt);
        const bool complete =
            !key.isEmpty() && std::none_of(key.begin(), key.end(),
                                           [](const QVariant& value) { return value.isNull(); });
        if (complete) {
            m_pageStarts.insert((row + 1) / PageRows, key);
        }
    }
}

bool TicketListModel::showFirstPage()
{
    std::optional<std::vector<QVariantList>> rows = readRows(0, PageRows + 1, false);
    if (!rows) {
        m_rows = 0;
        m_counted = false;
        m_more = false;
        return false;
    }
    takeFirstRows(std::move(*rows));
    return true;
}

void TicketListModel::takeFirstRows(std::vector<QVariantList> rows)
{
    m_counted = false;
    m_more = static_cast<int>(rows.size()) > PageRows;
    if (m_more) {
        rows.pop_back();
    }
    rememberPageStarts(0, rows);
    m_rows = static_cast<int>(rows.size());
    m_pages.insert(0, std::move(rows));
}

bool TicketListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_more;
}

void TicketListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) {
        return;
    }
    // Rows are read a whole page at a time, so the next page starts here.
    const int number = m_rows / PageRows;
    std::optional<std::vector<QVariantList>> rows = readRows(m_rows, PageRows + 1, false);
    m_more = rows && static_cast<int>(rows->size()) > PageRows;
    if (!rows || rows->empty()) {
        return;
    }
    if (m_more) {
        rows->pop_back();
    }
    const int added = static_cast<int>(rows->size());
    beginInsertRows({}, m_rows, m_rows + added - 1);
    if (m_pages.size() >= CachedPages) {
        m_pages.clear();
    }
    m_pages.insert(number, std::move(*rows));
    m_rows += added;
    endInsertRows();
}

const std::vector<QVariantList>* TicketListModel::page(int number) const
{
    const auto cached = m_pages.constFind(number);
    if (cached != m_pages.constEnd()) {
        return &cached.value();
    }
    if (m_pages.size() >= CachedPages) {
        m_pages.clear();
    }
    // A page in the second half of a counted list is read from the far end,
    // so that the last page of a large site costs what the first does.
    const int first = number * PageRows;
    const int rowsOnPage = std::max(0, std::min(PageRows, m_rows - first));
    const bool reversed = m_counted && first + rowsOnPage > m_rows / 2 && rowsOnPage > 0;
    std::optional<std::vector<QVariantList>> rows =
        reversed ? readRows(m_rows - first - rowsOnPage, rowsOnPage, true)
                 : readRows(first, PageRows, false);
    if (!rows) {
        return nullptr;
    }
    return &m_pages.insert(number, std::move(*rows)).value();
}

std::vector<ListColumn> TicketListModel::listColumns(int leftOut) const
{
    std::vector<ListColumn> columns;
    for (std::size_t column = 0; column < m_fields.size(); ++column) {
        if (static_cast<int>(column) != leftOut) {
            columns.push_back({m_fields[column].name, m_fields[column].isText});
        }
    }
    return columns;
}

QString TicketListModel::walkedText() const
{
    return SearchExpression(listColumns());
}

QString TicketListModel::searchCondition(QVariantList& values, int leftOut) const
{
    const std::vector<ListColumn> columns = listColumns(leftOut);
    if (columns.empty()) {
        return QStringLiteral("false");
    }
    const QString pattern = likePattern(m_search);
    for (std::size_t n = 0; n < columns.size(); ++n) {
        values.append(pattern);
    }
    return SearchCondition(columns);
}

QString TicketListModel::columnList() const
{
    QStringList columns;
    for (const Field& field : m_fields) {
        columns.append(QuoteIdentifier(field.name));
    }
    return columns.join(QLatin1Char(','));
}

std::optional<std::vector<QVariantList>> TicketListModel::readRows(int first, int limit,
                                                                   bool reversed) const
{
    if (!m_search.isEmpty()) {
        // A page whose first row follows a known key is read on from there,
        // so that scrolling deep costs what the first pages did.
        const auto start = first % PageRows == 0 && !reversed
                               ? m_pageStarts.constFind(first / PageRows)
                               : m_pageStarts.constEnd();
        const QVariantList* after = start != m_pageStarts.constEnd() ? &start.value() : nullptr;
        if (m_walkRate > 0 && !reversed) {
            const qint64 walked = rowsToWalk(after != nullptr ? limit : first + limit);
            std::optional<std::vector<QVariantList>> rows =
                readWalkedMatches(after != nullptr ? 0 : first, limit, walked, 0, after);
            if (rows) {
                rememberPageStarts(first, *rows);
            }
            if (!rows || static_cast<int>(rows->size()) == limit) {
                return rows;
            }
            // Short: the last matches when the order ended within the walk;
            // otherwise they thin out here and the index confirms this page.
            const std::optional<bool> ended = orderEndsWithin(walked, after);
            if (!ended || *ended) {
                return ended ? rows : std::nullopt;
            }
        }
        if (reversed) {
            return readGatheredMatches(first, limit, true);
        }
        std::optional<std::vector<QVariantList>> rows =
            m_splitting ? readSplitMatches(first, limit, after)
                        : readGatheredMatches(first, limit, false);
        if (rows) {
            rememberPageStarts(first, *rows);
        }
        return rows;
    }
    QVariantList values;
    const QString where = whereClause(values);
    values.append(limit);
    values.append(first);
    return readStatement(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT ? OFFSET ?")
            .arg(columnList(), QuoteIdentifier(m_table), where, orderClause(reversed)),
        values, reversed);
}

qint64 TicketListModel::rowsToWalk(int matches) const
{
    // Twice the rows the rate says, so that an uneven spread seldom falls back.
    return ProbeRows + static_cast<qint64>(2.0 * matches / m_walkRate);
}

std::optional<std::vector<QVariantList>>
TicketListModel::readWalkedMatches(int first, int limit, qint64 rowsToWalk, int rowsToSkip,
                                   const QVariantList* after) const
{
    // The walked rows come through the order's own index; the search looks
    // only at them.
    QVariantList values;
    const QString where = walkedRows(after, values);
    values.append(rowsToWalk - rowsToSkip);
    values.append(rowsToSkip);
    values.append(likePattern(m_search));
    values.append(limit);
    values.append(first);
    const QString order = orderClause(false);
    return readStatement(
        QStringLiteral("SELECT %1, %6 FROM (SELECT %1, serial FROM %2 WHERE %3 ORDER BY %4 "
                       "LIMIT ? OFFSET ?) AS walked WHERE %5 ILIKE ? ORDER BY %4 LIMIT ? OFFSET ?")
            .arg(columnList(), QuoteIdentifier(m_table), where, order, walkedText(), keyList()),
        values, false);
}

std::optional<bool> TicketListModel::orderEndsWithin(qint64 rows, const QVariantList* after) const
{
    QVariantList values;
    const QString where = walkedRows(after, values);
    values.append(rows);
    QString statement =
        QStringLiteral("SELECT (SELECT count(*) FROM (SELECT serial FROM %1 WHERE %2 ORDER BY %3 "
                       "LIMIT ?) AS walked)")
            .arg(QuoteIdentifier(m_table), where, orderClause(false));
    if (after != nullptr && ascending(false)) {
        // Rows without a sort value follow every key, and no row comparison finds them.
        const QString nulls = rangeCondition(values);
        values.append(rows);
        statement += QStringLiteral(" + (SELECT count(*) FROM (SELECT serial FROM %1 WHERE %2 AND "
                                    "%3 IS NULL LIMIT ?) AS unsorted)")
                         .arg(QuoteIdentifier(m_table), nulls, orderTerms().front());
    }
    std::optional<std::vector<QVariantList>> counted =
        readStatement(statement + QStringLiteral(" AS n"), values, false);
    if (!counted) {
        return std::nullopt;
    }
    return counted->front().value(0).toLongLong() < rows;
}

QString TicketListModel::walkedRows(const QVariantList* after, QVariantList& values) const
{
    QString where = rangeCondition(values);
    if (after != nullptr) {
        where += QStringLiteral(" AND ") + rowsAfter(*after, values);
    }
    return where;
}

QString TicketListModel::rowsAfter(const QVariantList& key, QVariantList& values) const
{
    // The order's own terms, so that the index reads on from the key: each
    // is a key column, or lower() of the column that follows it; serial is
    // last. The key is text and the server reads it as the column's type.
    const QStringList terms = orderTerms();
    QStringList placeholders;
    qsizetype column = 0;
    for (const QString& term : terms) {
        const bool lowered = term.startsWith(QLatin1String("lower("));
        placeholders.append(lowered ? QStringLiteral("lower(?::text)") : QStringLiteral("?"));
        values.append(key.value(std::min(column, key.size() - 1)));
        if (!lowered) {
            ++column;
        }
    }
    return QStringLiteral("ROW(%1) %2 ROW(%3)")
        .arg(terms.join(QLatin1Char(',')),
             ascending(false) ? QStringLiteral(">") : QStringLiteral("<"),
             placeholders.join(QLatin1Char(',')));
}

std::optional<std::vector<QVariantList>> TicketListModel::readGatheredMatches(int first, int limit,
                                                                              bool reversed) const
{
    // Matches are gathered first and then sorted; the planner would otherwise
    // walk the whole order looking for them.
    QVariantList values;
    const QString where = whereClause(values);
    values.append(limit);
    values.append(first);
    return readGathered(
        QStringLiteral("WITH found AS MATERIALIZED (SELECT %1, serial FROM %2 WHERE %3) "
                       "SELECT %1, %5 FROM found ORDER BY %4 LIMIT ? OFFSET ?")
            .arg(columnList(), QuoteIdentifier(m_table), where, orderClause(reversed), keyList()),
        values, reversed);
}

bool TicketListModel::splittingPays()
{
    // Sorted by a column of few values, one value's rows lie together in
    // the order: a search for it finds none of them by walking from the
    // top, and the search index would hand over every one of them to be
    // sorted (tens of thousands for one client on a large site).
    if (m_sortColumn < 0) {
        return false;
    }
    m_query->setSql(QStringLiteral("SELECT n_distinct FROM pg_catalog.pg_stats WHERE "
                                   "schemaname = current_schema() AND tablename = ? AND "
                                   "attname = ?"),
                    {m_table, m_fields[static_cast<std::size_t>(m_sortColumn)].name});
    m_query->open();
    const bool known = !m_query->eof();
    const double distinct = known ? m_query->value(QStringLiteral("n_distinct")).toDouble() : 0;
    m_query->close();
    if (!known) {
        return false; // never analysed: a new or small site
    }
    // Stepping through every value at worst, against gathering one value's
    // rows. Negative: a share of the rows.
    const double rows = estimatedRows();
    const double values = distinct >= 0 ? distinct : -distinct * rows;
    return values >= 1 && values * ValueStepCost < rows / values * GatheredMatchCost;
}

std::optional<std::vector<QVariantList>>
TicketListModel::readSplitMatches(int first, int limit, const QVariantList* after) const
{
    // Two parts, merged in the list's order. Rows whose sort column holds
    // the text: the column's values are stepped through in order, one index
    // descent each, and the rows of those that hold it are read from the
    // sort index, a page at most. Rows holding it only in other columns:
    // the search index finds them without the first part's.
    const Field& sorted = m_fields[static_cast<std::size_t>(m_sortColumn)];
    const QString table = QuoteIdentifier(m_table);
    const QString value = orderTerms().front(); // lower(column) or the column
    const bool up = ascending(false);
    const QString direction = up ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    const QString beyond = up ? QStringLiteral(">") : QStringLiteral("<");
    const QString order = orderClause(false);
    const int wanted = after != nullptr ? limit : first + limit;
    const QString pattern = likePattern(m_search);

    QVariantList values;
    QString start;
    if (after != nullptr) {
        start = QStringLiteral(" AND %1 %2= %3")
                    .arg(value, beyond,
                         sorted.isText ? QStringLiteral("lower(?::text)") : QStringLiteral("?"));
        values.append(after->value(0));
    }
    const QString valueRows =
        QStringLiteral("WITH RECURSIVE kv_values(kv_value) AS ((SELECT %1 FROM %2 WHERE %1 IS NOT "
                       "NULL%3 ORDER BY %1%4 LIMIT 1) UNION ALL SELECT (SELECT %1 FROM %2 WHERE "
                       "%1 %5 kv_value ORDER BY %1%4 LIMIT 1) FROM kv_values WHERE kv_value IS "
                       "NOT NULL)")
            .arg(value, table, start, direction, beyond);

    QString rowsOfValue = rangeCondition(values);
    if (after != nullptr) {
        rowsOfValue += QStringLiteral(" AND ") + rowsAfter(*after, values);
    }
    values.append(wanted);
    values.append(pattern);
    values.append(wanted);
    const QString ownMatches =
        QStringLiteral("kv_own AS (SELECT kv_rows.* FROM kv_values CROSS JOIN LATERAL (SELECT "
                       "%1, serial FROM %2 WHERE %3 = kv_value AND %4 ORDER BY %5 LIMIT ?) AS "
                       "kv_rows WHERE kv_value::text ILIKE ? LIMIT ?)")
            .arg(columnList(), table, value, rowsOfValue, order);

    QString elsewhere = rangeCondition(values) + QStringLiteral(" AND ");
    elsewhere += searchCondition(values, m_sortColumn);
    elsewhere += QStringLiteral(" AND (%1 ILIKE ?) IS NOT TRUE")
                     .arg(SearchTerm({sorted.name, sorted.isText}));
    values.append(pattern);
    const QString otherMatches =
        QStringLiteral("kv_other AS MATERIALIZED (SELECT %1, serial FROM %2 WHERE %3)")
            .arg(columnList(), table, elsewhere);

    QString otherAfter = QStringLiteral("true");
    if (after != nullptr) {
        // Ascending, rows without a sort value come after every key.
        otherAfter = rowsAfter(*after, values);
        if (up) {
            otherAfter = QStringLiteral("(%1 OR %2 IS NULL)").arg(otherAfter, value);
        }
    }
    values.append(wanted);
    values.append(limit);
    values.append(after != nullptr ? 0 : first);
    return readGathered(
        QStringLiteral("%1, %2, %3 SELECT %4, %5 FROM (SELECT * FROM kv_own UNION ALL (SELECT * "
                       "FROM kv_other WHERE %6 ORDER BY %7 LIMIT ?)) AS kv_merged ORDER BY %7 "
                       "LIMIT ? OFFSET ?")
            .arg(valueRows, ownMatches, otherMatches, columnList(), keyList(), otherAfter, order),
        values, false);
}

std::optional<std::vector<QVariantList>> TicketListModel::readGathered(const QString& statement,
                                                                       const QVariantList& values,
                                                                       bool reversed) const
{
    // The index's list of rows to look at must stay exact: past work_mem it
    // keeps only their pages, and every row on them is checked again (on a
    // site of ten million tickets, millions of rows for one client's
    // search). The connection's own setting is back before anything else
    // reads on it.
    const auto setWorkMemory = [this](const QString& statement) {
        m_query->setSql(statement);
        m_query->execSql();
        m_query->close();
    };
    try {
        setWorkMemory(QStringLiteral("SET work_mem = '%1MB'").arg(GatheringMemoryMB));
    } catch (const Error& error) {
        reportFailure(error.message());
        return std::nullopt;
    }
    std::optional<std::vector<QVariantList>> rows = readStatement(statement, values, reversed);
    try {
        setWorkMemory(QStringLiteral("RESET work_mem"));
    } catch (const Error& error) {
        reportFailure(error.message());
    }
    return rows;
}

std::optional<std::vector<QVariantList>> TicketListModel::readStatement(const QString& statement,
                                                                        const QVariantList& values,
                                                                        bool reversed) const
{
    m_query->setSql(statement, values);
    try {
        m_query->open();
    } catch (const Error& error) {
        reportFailure(error.message());
        return std::nullopt;
    }
    std::vector<QVariantList> rows;
    rows.reserve(static_cast<std::size_t>(m_query->recordCount()));
    for (int row = 0; row < m_query->recordCount(); ++row) {
        QVariantList values;
        for (int field = 0; field < m_query->fieldCount(); ++field) {
            values.append(m_query->valueAt(row, field));
        }
        rows.push_back(std::move(values));
    }
    m_query->close();
    if (reversed) {
        std::reverse(rows.begin(), rows.end());
    }
    return rows;
}

void TicketListModel::reportFailure(const QString& message) const
{
    // Painting asked for the rows; the operator is told once, after the paint.
    if (m_failureReported) {
        return;
    }
    m_failureReported = true;
    QTimer::singleShot(0, this, [message] { ShowMessageBox(message); });
}

void TicketListModel::setSearchText(const QString& text)
{
    if (text == m_search) {
        return;
    }
    beginResetModel();
    m_search = text;
    try {
        recount();
    } catch (...) {
        m_rows = 0;
        endResetModel();
        throw;
    }
    endResetModel();
}

int TicketListModel::columnOfField(const QString& field) const
{
    for (std::size_t column = 0; column < m_fields.size(); ++column) {
        if (m_fields[column].name == field) {
            return static_cast<int>(column);
        }
    }
    return -1;
}

int TicketListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TicketListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_fields.size());
}

QVariant TicketListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const std::vector<QVariantList>* rows = page(index.row() / PageRows);
    const std::size_t row = static_cast<std::size_t>(index.row() % PageRows);
    if (rows == nullptr || row >= rows->size()) {
        return {};
    }
    const QVariant& value = (*rows)[row].value(index.column());
    return value.isNull() ? QVariant(QString()) : QVariant(value.toString());
}

QVariant TicketListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        return section + 1;
    }
    if (section < 0 || section >= static_cast<int>(m_fields.size())) {
        return {};
    }
    return m_fields[static_cast<std::size_t>(section)].title;
}

Qt::ItemFlags TicketListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TicketListModel::sort(int column, Qt::SortOrder order)
{
    if (column >= static_cast<int>(m_fields.size())) {
        return;
    }
    beginResetModel();
    m_sortColumn = column;
    m_sortOrder = order;
    m_pages.clear();
    m_pageStarts.clear();
    if (m_counting) {
        // The count running does not depend on the order; only the first
        // page is read again.
        showFirstPage();
    } else if (!m_counted || !m_search.isEmpty()) {
        // Matches read so far were the first in the old order, and how
        // best to find them depends on the order.
        try {
            recount();
        } catch (...) {
            m_rows = 0;
            m_more = false;
            endResetModel();
            throw;
        }
    }
    endResetModel();
}

} // namespace kv
