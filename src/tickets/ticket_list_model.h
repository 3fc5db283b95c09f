#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace kv {

class BackgroundCount;
class Database;
class SqlQuery;
struct ListColumn;
struct SettingsRecord;

// The rows of the ticket list, read from the server a page at a time so that
// a site with a million tickets opens at once and holds only what is on
// screen. Sorting and searching run on the server. Without a search the rows
// are counted (on a large site on another connection, while the first page
// shows). A search looks through the first rows of the list's order
// first: when matches are common there, the order is walked and its matches
// read as the list is scrolled (fetchMore); otherwise they are found and
// counted through the search index, or, sorted by a column of few values
// (whose rows lie together in the order), read as the list is scrolled from
// that column's sort index and the search index together. Read-only: stored
// tickets are legal records.
class TicketListModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int PageRows = 200;
    // Rows of the list's order a search looks through before it chooses how
    // to find its matches.
    static constexpr int ProbeRows = 5000;
    // Lists of this many rows or more (by the server's estimate) show their
    // first page at once and are counted in the background.
    static constexpr qint64 BackgroundCountRows = 2'000'000;

    TicketListModel(Database& database, QObject* parent = nullptr);
    ~TicketListModel() override;

    // "Tickets": every ticket in number order, the custom columns titled by
    // their captions (those without one are listed in hiddenFields()).
    // "Items": every item transaction by date and time. Any other name is
    // thrown as an Error. Reads the table again when called again, keeping
    // the sort order and the search text.
    void select(const QString& tableName, const SettingsRecord& settings);

    // For tests: lists counted in the background from this many rows.
    void setBackgroundCountFrom(qint64 rows) { m_backgroundCountFrom = rows; }

    // Rows holding text in any column, case ignored; empty for every row.
    void setSearchText(const QString& text);
    const QString& searchText() const { return m_search; }

    // Fields a grid leaves out, and the column of a field (-1 when none).
    const QStringList& hiddenFields() const { return m_hidden; }
    int columnOfField(const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // A column of -1 goes back to the table's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Field
    {
        QString name;
        QString title;
        bool isText = true;
    };

    void readFields();
    void recount();
    // Shows the first page and counts on another connection.
    void countInBackground(const QString& statement, const QVariantList& values);
    void takeCount();
    // The server's estimate of the table's rows.
    double estimatedRows();
    QString whereClause(QVariantList& values) const;
    QString rangeCondition(QVariantList& values) const;
    // The order of the list, or its exact reverse.
    QString orderClause(bool reversed) const;
    // The terms of the order, without their direction.
    QStringList orderTerms() const;
    bool ascending(bool reversed) const;
    // The columns a row's place in the order is told by, before serial,
    // and the text of them and of serial.
    QStringList keyColumns() const;
    QString keyList() const;
    const std::vector<QVariantList>* page(int number) const;
    // limit rows from the first, in the list's order or its reverse; none
    // when the read failed (the operator is told).
    std::optional<std::vector<QVariantList>> readRows(int first, int limit, bool reversed) const;
    // Matches among the first rowsToWalk rows of the list's order (those
    // after a key when one is given), leaving out the first rowsToSkip of
    // them. Each row carries its key after its columns.
    std::optional<std::vector<QVariantList>>
    readWalkedMatches(int first, int limit, qint64 rowsToWalk, int rowsToSkip,
                      const QVariantList* after = nullptr) const;
    // Whether fewer than rows rows of the order follow the key (or its
    // start); none when the read failed.
    std::optional<bool> orderEndsWithin(qint64 rows, const QVariantList* after) const;
    // The condition for the rows a walk reads: all, or those after a key.
    QString walkedRows(const QVariantList* after, QVariantList& values) const;
    // The condition for rows after a key in the list's order.
    QString rowsAfter(const QVariantList& key, QVariantList& values) const;
    // Notes the key of the last row before each page among rows read from first.
    void rememberPageStarts(int first, const std::vector<QVariantList>& rows) const;
    // Rows of the order to walk for this many matches at the rate seen so far.
    qint64 rowsToWalk(int matches) const;
    // Matches found through the search index, then sorted; each row carries
    // its key after its columns.
    std::optional<std::vector<QVariantList>> readGatheredMatches(int first, int limit,
                                                                 bool reversed) const;
    // A statement gathering matches through the search index.
    std::optional<std::vector<QVariantList>>
    readGathered(const QString& statement, const QVariantList& values, bool reversed) const;
    std::optional<std::vector<QVariantList>>
    readStatement(const QString& statement, const QVariantList& values, bool reversed) const;
    QString columnList() const;
    // The list's columns as the search sees them, but leftOut.
    std::vector<ListColumn> listColumns(int leftOut = -1) const;
    // All columns as one text, which a walk matches at less cost per row
    // than each column on its own.
    QString walkedText() const;
    // Rows holding the search text in any column but leftOut, column by
    // column as the trigram index holds them.
    QString searchCondition(QVariantList& values, int leftOut = -1) const;
    // Whether the sort column has few enough values to read a search's
    // matches in two parts (readSplitMatches) when walking does not pay.
    bool splittingPays();
    // Matches in the list's order from the first (or after a key), read as
    // those whose sort column holds the text, value by value through the
    // sort index, and those holding it only elsewhere, through the search
    // index. Each row carries its key after its columns.
    std::optional<std::vector<QVariantList>> readSplitMatches(int first, int limit,
                                                              const QVariantList* after) const;
    // Whether walking the order finds a page sooner than the index would,
    // from the matches among the first ProbeRows rows.
    bool walkingPays(int probeMatches);
    // Reads and shows the first page of an uncounted list; false when the
    // read failed (the operator is told).
    bool showFirstPage();
    // Shows rows as the first of an uncounted list; one past a page says
    // more follow.
    void takeFirstRows(std::vector<QVariantList> rows);
    void reportFailure(const QString& message) const;

    Database& m_database;
    std::unique_ptr<SqlQuery> m_query;
    std::unique_ptr<BackgroundCount> m_counting;
    int m_countGeneration = 0; // a finished count from an earlier one is dropped
    qint64 m_backgroundCountFrom = BackgroundCountRows;
    QString m_table;
    QString m_rangeColumn;
    QStringList m_defaultOrder;
    std::vector<Field> m_fields;
    QStringList m_hidden;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_search;
    int m_rows = 0;
    bool m_counted = true; // m_rows is every row, not only those read so far
    bool m_more = false;   // matches may follow the rows read
    // Matches per row of the order when walking it finds them; 0 when the
    // index finds them instead.
    double m_walkRate = 0;
    // Matches the index finds are read in two parts (readSplitMatches).
    bool m_splitting = false;
    mutable QHash<int, std::vector<QVariantList>> m_pages;
    // For a walked search: the key of the last row before each page read.
    mutable QHash<int, QVariantList> m_pageStarts;
    mutable bool m_failureReported = false;
};

} // namespace kv
