#pragma once

#include "backup_header.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace kv {

// Turns rows as the server's COPY text format sends them (UTF-8, tab between
// fields, backslash escapes, \N for NULL) into backup file lines. A value the
// file cannot carry as it is gets changed so the file still restores, and the
// change is noted with its row and column.
class BackupRowEncoder final
{
public:
    // Notes kept in full per table; beyond that only counted, so memory stays flat.
    static constexpr int MaxNotes = 100;

    BackupRowEncoder(QString table, const BackupHeader& header);

    // Appends the line of one COPY row (with or without its trailing LF),
    // CR LF included, to out.
    void encode(QByteArrayView copyRow, QByteArray& out);

    qint64 rows() const { return m_rows; }
    const QStringList& notes() const { return m_notes; }
    qint64 changedValues() const { return m_changedValues; }

private:
    void note(int column, unsigned problems);

    QString m_table;
    std::vector<BackupColumn> m_columns;
    char m_separator;
    qint64 m_rows = 0;
    qint64 m_changedValues = 0;
    QStringList m_notes;
};

} // namespace kv
