/*
 * Splits a device's bytes into lines on demand. next() looks for LF in the buffer; when none is
 * there, fill() drops the bytes already handed out, appends up to one chunk from the device, and
 * the scan goes on. Lines are views into the buffer, and fill() moves that buffer, so each line is
 * only valid until the next call.
 */
#include "backup_line_reader.h"

#include "core/errors.h"

#include <QIODevice>

namespace kv {

namespace {
constexpr qint64 ReadChunk = 1024 * 1024;
}

BackupLineReader::BackupLineReader(QIODevice& device, qsizetype maxLineBytes)
    : m_device(device), m_maxLineBytes(maxLineBytes)
{}

bool BackupLineReader::fill()
{
    // Once a read returned nothing the device is not asked again, so every later call ends at the
    // bytes still buffered.
    if (m_atEnd) {
        return false;
    }
    m_buffer.remove(0, m_position);
    m_position = 0;
    const qsizetype kept = m_buffer.size();
    m_buffer.resize(kept + ReadChunk);
    const qint64 read = m_device.read(m_buffer.data() + kept, ReadChunk);
    if (read < 0) {
        throw Error(QStringLiteral("The file cannot be read: %1").arg(m_device.errorString()));
    }
    m_buffer.resize(kept + read);
    if (read == 0) {
        m_atEnd = true;
    }
    return read > 0;
}

bool BackupLineReader::next(QByteArrayView& line, bool& terminated)
{
    qsizetype searchFrom = m_position;
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n', searchFrom);
        if (end >= 0) {
            qsizetype length = end - m_position;
            if (length > 0 && m_buffer.at(end - 1) == '\r') {
                --length;
            }
            line = QByteArrayView(m_buffer.constData() + m_position, length);
            m_consumed += end + 1 - m_position;
            m_position = end + 1;
            terminated = true;
            ++m_lineNumber;
            return true;
        }
        const qsizetype scanned = m_buffer.size() - m_position;
        // Checked before each fill, so the buffer never grows much past the limit plus one chunk.
        if (scanned > m_maxLineBytes) {
            throw Error(QStringLiteral("Line %1 of the file is longer than %2 bytes; it is not a "
                                       "backup file or it is damaged.")
                            .arg(m_lineNumber + 1)
                            .arg(m_maxLineBytes));
        }
        if (!fill()) {
            break;
        }
        // fill() moved the unread bytes to the start, so the search resumes after the bytes
        // already scanned instead of scanning them again.
        searchFrom = m_position + scanned;
    }
    // Example: a file ending "a\r\nb" gives "a" terminated, then "b" with terminated false, then
    // false.
    if (m_position >= m_buffer.size()) {
        return false;
    }
    line = QByteArrayView(m_buffer.constData() + m_position, m_buffer.size() - m_position);
    m_consumed += m_buffer.size() - m_position;
    m_position = m_buffer.size();
    terminated = false;
    ++m_lineNumber;
    return true;
}

} // namespace kv
