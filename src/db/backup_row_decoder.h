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
    // fileColumns: for each column the COPY statement names, its position in the file.
    BackupRowDecoder(const BackupHeader& header, std::vector<int> fileColumns);

    // Appends the COPY row (LF included) of one line, given without its line
    // end. A line whose number of values does not match the header throws
    // kv::Error naming the problem; the caller adds the line number.
    void decode(QByteArrayView line, QByteArray& out) const;

private:
    std::vector<BackupColumnKind> m_kinds; // per file column
    std::vector<int> m_fileColumns;
    char m_separator;
};

} // namespace kv
