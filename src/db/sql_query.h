#pragma once

#include "query_model.h"

#include <QHash>
#include <QObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlDatabase;

namespace kv {

// What Qt is to send for a bound value: it sends a null QString as NULL, and
// a text left empty is the empty text.
QVariant BoundValue(const QVariant& value);

// One of the program's shared queries (tbTickets, tbTrucks, ...): a statement
// with bound values, the rows it returned, a current row, and the edits a
// register window or a grid makes on those rows. Rows are written back to
// tableName() by their "serial" key. Every server error is thrown as DbError.
class SqlQuery final : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Inactive,
        Browse,
        Edit,
        Insert
    };

    SqlQuery(QString connectionName, const QString& name, QObject* parent = nullptr);
    ~SqlQuery() override;

    // Statement text, kept as lines, and its bound values (placeholders "?").
    // A QString value is always text, even a null QString; QVariant() is NULL.
    void clearSql();
    void addSql(const QString& line);
    void setSql(const QString& statement, const QVariantList& values = {});
    QString sql() const;
    void addBindValue(const QVariant& value);
    const QVariantList& bindValues() const { return m_values; }

    // The table whose rows the query shows; edits are written back to it.
    void setTableName(const QString& table) { m_table = table; }
    const QString& tableName() const { return m_table; }

    // Runs the statement and keeps its rows; the first row becomes current.
    void open();
    // Runs a statement that returns no rows; the query stays closed.
    void execSql();
    // Drops the rows (and any unposted edit).
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Walking the rows. eof() turns true on next() past the last row, bof()
    // on prior() before the first; both are true for an empty result.
    int recordCount() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    int recNo() const { return m_current; } // 0-based; -1 when there is no row
    void setRecNo(int row);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    // Fields by column name: exact spelling first, then without regard to case.
    QStringList fieldNames() const;
    bool hasField(const QString& column) const { return fieldIndex(column) >= 0; }
    int fieldIndex(const QString& column) const;
    int fieldCount() const { return m_record.count(); }
    QString fieldName(int field) const { return m_record.fieldName(field); }
    // The value in the current row (or the pending edit); null without a row.
    QVariant value(const QString& column) const;
    // The value as text; NULL reads as the empty text.
    QString text(const QString& column) const;
    QVariant valueAt(int row, int field) const;

    // Editing the way a register window does: append() or edit(), setValue(),
    // post() writes the row with bound values and reads it back; cancel()
    // drops the edit. Moving to another row posts a pending edit first.
    void append();
    void edit();
    void setValue(const QString& column, const QVariant& value);
    void post();
    void cancel();
    void deleteRow();
    // Makes the first row whose column equals value exactly the current one.
    bool locate(const QString& column, const QVariant& value);
    // A grid's in-place edit of one cell. The row is read back whether the
    // server accepted the value or not, so it shows what the database holds.
    void updateCell(int row, int field, const QVariant& value);
    // Whether rows can be written back: a table and a "serial" field.
    bool canWriteBack() const;

    // How grids show the fields. Labels and visibility are kept by name
    // across re-opens; "serial" is hidden unless shown explicitly.
    void setDisplayLabel(const QString& column, const QString& label);
    QString displayLabel(const QString& column) const;
    void setFieldVisible(const QString& column, bool visible);
    bool fieldVisible(const QString& column) const;
    // A read-only field is shown but never changed by an in-place cell edit;
    // kept by name across re-opens like the labels.
    void setFieldReadOnly(const QString& column, bool readOnly);
    bool fieldReadOnly(const QString& column) const;
    QueryModel* model();

    // Called with the text of every statement sent to the server.
    void setStatementObserver(std::function<void(const QString&)> observer)
    {
        m_observer = std::move(observer);
    }

signals:
    void currentRowChanged(int row);

private:
    friend class QueryModel;

    struct Pending
    {
        QVariantList values;
        std::vector<bool> assigned;
    };

    // Runs one statement. With values it is the connection's prepared
    // statement, kept for reuse; without, it runs as it is in scratch. The
    // returned query holds the result until the statement runs again.
    QSqlQuery& run(std::optional<QSqlQuery>& scratch, const QString& statement,
                   const QVariantList& values, bool forwardOnly) const;
    // The record's columns, quoted and comma-separated.
    QString columnList() const;
    // The one row a statement returned; throws when it returned none.
    QVariantList rowOf(QSqlQuery& query) const;
    QSqlDatabase connection() const;
    void checkBrowse();
    void requireActive(const char* operation) const;
    void requireWriteBack() const;
    int requireField(const QString& column) const;
    QVariantList readRow(const QVariant& serial) const;
    void moveTo(int row);
    void setRows(QSqlRecord record, std::vector<QVariantList> rows);

    QString m_connectionName;
    QStringList m_lines;
    QVariantList m_values;
    QString m_table;
    State m_state = State::Inactive;
    QSqlRecord m_record;
    std::vector<QVariantList> m_rows;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    Pending m_pending;
    QHash<QString, QString> m_labels;
    QHash<QString, bool> m_visible;
    QHash<QString, bool> m_readOnly;
    QueryModel* m_model = nullptr; // child of this query
    std::function<void(const QString&)> m_observer;
};

} // namespace kv
