#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QIODevice;

namespace kv {

// Reads a backup file a line at a time through a fixed-size buffer, so a file
// of any size is read in flat memory. Lines end in LF; a CR before it is dropped.
class BackupLineReader final
{
public:
    // Far above any row this program writes; a file with longer lines is not a
    // backup, and reading on would hold all of it in memory.
    static constexpr qsizetype DefaultMaxLineBytes = 256 * 1024 * 1024;

    explicit BackupLineReader(QIODevice& device, qsizetype maxLineBytes = DefaultMaxLineBytes);

    // The next line, valid until the following call; false at the end of the
    // file. terminated is false for a last line the file ends inside. A line
    // longer than the limit throws kv::Error.
    bool next(QByteArrayView& line, bool& terminated);

    // The limit for the lines that follow.
    void setMaxLineBytes(qsizetype maxLineBytes) { m_maxLineBytes = maxLineBytes; }

    qint64 lineNumber() const { return m_lineNumber; } // of the line last returned, 1-based
    qint64 bytesRead() const { return m_consumed; }

private:
    bool fill();

    QIODevice& m_device;
    qsizetype m_maxLineBytes;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    qint64 m_lineNumber = 0;
    qint64 m_consumed = 0;
    bool m_atEnd = false;
};

} // namespace kv
