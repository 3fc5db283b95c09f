#pragma once

#include "backup_header.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

namespace kv {

// Turns backup file lines into rows for the server's COPY text format
// (UTF-8, tab between fields, backslash escapes, \N for NULL), for the
// columns a restore fills.
class BackupRowDecoder final
{
public:
    // fileColumns: for each column the COPY statement names, its position in
    // the file; emptyIsNull: for the same columns, whether an empty value is
    // NULL (a column that holds no text, such as a date).
    BackupRowDecoder(const BackupHeader& header, std::vector<int> fileColumns,
                     std::vector<bool> emptyIsNull = {});

    // Appends the COPY row (LF included) of one line, given without its line
    // end. A line whose number of values does not match the header throws
    // kv::Error naming the problem; the caller adds the line number. Returns
    // the file columns whose value had to change (a NUL character the server
    // cannot store becomes a space).
    std::vector<int> decode(QByteArrayView line, QByteArray& out) const;

private:
    std::vector<BackupColumnKind> m_kinds; // per file column
    std::vector<int> m_fileColumns;
    std::vector<bool> m_emptyIsNull; // per COPY column
    char m_separator;
};

} // namespace kv
