/*
 * Turns one backup line into one COPY text row. A table built once maps every file byte from
 * Windows-1252 to UTF-8, with COPY's escapes already applied. decode() first checks the value
 * count against the header, then splits the line on the separator. It then writes the values in
 * the order of the COPY columns, each converted by its file column's kind.
 */
#include "backup_row_decoder.h"

#include "core/errors.h"
#include "windows_1252.h"

#include <array>

namespace kv {

namespace {

// Each file byte as UTF-8, COPY escapes applied.
struct Utf8Table
{
    // Up to three UTF-8 bytes or a two-byte escape per file byte; lengths says how many of the
    // four are used.
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<unsigned char, 256> lengths{};

    Utf8Table()
    {
        for (int byte = 0; byte < 256; ++byte) {
            const char32_t c = Windows1252ToUnicode(static_cast<unsigned char>(byte));
            auto& b = bytes[byte];
            // These four would end or break a COPY field, so they become COPY backslash escapes
            // rather than raw bytes.
            if (c == '\\' || c == '\t' || c == '\n' || c == '\r') {
                b[0] = '\\';
                b[1] = c == '\\' ? '\\' : c == '\t' ? 't' : c == '\n' ? 'n' : 'r';
                lengths[byte] = 2;
            } else if (c < 0x80) {
                b[0] = static_cast<char>(c);
                lengths[byte] = 1;
            } else if (c < 0x800) {
                b[0] = static_cast<char>(0xC0 | (c >> 6));
                b[1] = static_cast<char>(0x80 | (c & 0x3F));
                lengths[byte] = 2;
            } else {
                b[0] = static_cast<char>(0xE0 | (c >> 12));
                b[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                b[2] = static_cast<char>(0x80 | (c & 0x3F));
                lengths[byte] = 3;
            }
        }
    }
};

const Utf8Table& utf8Table()
{
    // Built on the first call only and shared by every decoder after that.
    static const Utf8Table table;
    return table;
}

// Returns whether the text had to change: the server cannot store a NUL
// character, so it becomes a space.
bool appendText(QByteArrayView field, QByteArray& out, bool memo)
{
    const Utf8Table& table = utf8Table();
    bool changed = false;
    for (const char ch : field) {
        auto byte = static_cast<unsigned char>(ch);
        // In a memo, code 2 stands for LF and code 3 for CR, so they become COPY's own line-break
        // escapes.
        if (memo && (byte == 2 || byte == 3)) {
            out += byte == 2 ? "\\n" : "\\r";
            continue;
        }
        if (byte == 0) {
            out += ' ';
            changed = true;
            continue;
        }
        out.append(table.bytes[byte].data(), table.lengths[byte]);
    }
    return changed;
}

} // namespace

BackupRowDecoder::BackupRowDecoder(const BackupHeader& header, std::vector<int> fileColumns,
                                   std::vector<bool> emptyIsNull)
    : m_fileColumns(std::move(fileColumns)), m_emptyIsNull(std::move(emptyIsNull)),
      m_separator(header.separator())
{
    for (const BackupColumn& column : header.columns()) {
        m_kinds.push_back(column.kind);
    }
    // Columns without a given flag read an empty value as empty text, so the default empty list
    // makes no column NULL.
    m_emptyIsNull.resize(m_fileColumns.size(), false);
}

std::vector<int> BackupRowDecoder::decode(QByteArrayView line, QByteArray& out) const
{
    const auto columns = static_cast<qsizetype>(m_kinds.size());
    // Each value is followed by the separator; files from elsewhere may drop the last one.
    // Counted before anything is split, so a damaged line costs no memory.
    const qsizetype values =
        line.count(m_separator) + (!line.isEmpty() && !line.endsWith(m_separator) ? 1 : 0);
    // With separator S, both "aSbS" and "aSb" count 2 values. An empty line counts 0 and so
    // matches only a header with no columns.
    if (values != columns) {
        throw Error(QStringLiteral("it holds %1 values where the first line names %2 columns")
                        .arg(values)
                        .arg(columns));
    }
    std::vector<QByteArrayView> fields;
    fields.reserve(m_kinds.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < columns; ++i) {
        qsizetype end = line.indexOf(m_separator, start);
        if (end < 0) {
            end = line.size();
        }
        fields.push_back(line.sliced(start, end - start));
        // A missing final separator gives end = size, so the last field still runs to the line's
        // end.
        start = end + 1;
    }
    std::vector<int> changed;
    for (std::size_t target = 0; target < m_fileColumns.size(); ++target) {
        if (target > 0) {
            out += '\t';
        }
        const int index = m_fileColumns[target];
        const QByteArrayView field = fields[static_cast<std::size_t>(index)];
        // fileColumns holds indexes into fields, which has exactly one entry per header column.
        if (field.isEmpty() && m_emptyIsNull[target]) {
            out += "\\N";
            continue;
        }
        bool textChanged = false;
        switch (m_kinds[static_cast<std::size_t>(index)]) {
        case BackupColumnKind::Boolean:
            // Any text other than "True" or "False", the empty value included, becomes NULL.
            out += field == "True" ? "t" : field == "False" ? "f" : "\\N";
            break;
        case BackupColumnKind::Number:
            if (field.isEmpty()) {
                out += "\\N";
            } else {
                textChanged = appendText(field, out, false);
            }
            break;
        case BackupColumnKind::Memo:
            textChanged = appendText(field, out, true);
            break;
        case BackupColumnKind::Character:
            textChanged = appendText(field, out, false);
            break;
        }
        if (textChanged) {
            // This is a file column index; it appears once for each COPY column that reads that
            // file column.
            changed.push_back(index);
        }
    }
    out += '\n';
    return changed;
}

} // namespace kv
