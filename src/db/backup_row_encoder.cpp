/*
 * Turns one COPY text row into one backup line. encode() splits the row on tabs and reads each
 * field character by character with nextCharacter(), which resolves escapes and UTF-8. It writes
 * each character as a Windows-1252 byte, then the separator, and the line ends in CR LF. A
 * character the file cannot carry is replaced, and note() records the change, keeping a readable
 * text for at most MaxNotes of them.
 */
#include "backup_row_encoder.h"

#include "windows_1252.h"

#include <cctype>

namespace kv {

namespace {

enum Problem : unsigned
{
    HoldsSeparator = 1,
    HoldsCode2Or3 = 2,
    HoldsLineBreak = 4,
    OutsideCodePage = 8,
    BadColumnCount = 16
};

// One character of a COPY text field, escapes resolved; advances i.
char32_t nextCharacter(QByteArrayView field, qsizetype& i)
{
    // A backslash at the very end of the field has nothing to escape and is returned as itself.
    const auto byte = static_cast<unsigned char>(field[i++]);
    if (byte == '\\' && i < field.size()) {
        const char escaped = field[i++];
        switch (escaped) {
        case 'b':
            return 8;
        case 'f':
            return 12;
        case 'n':
            return 10;
        case 'r':
            return 13;
        case 't':
            return 9;
        case 'v':
            return 11;
        // Takes at most two hex digits, so "\x41z" gives 0x41 and leaves "z" for the next call.
        case 'x': {
            char32_t value = 0;
            for (int digits = 0; digits < 2 && i < field.size() && isxdigit(field[i]); ++digits) {
                value = value * 16 + QByteArray(1, field[i++]).toUInt(nullptr, 16);
            }
            return value;
        }
        default:
            // Octal takes one to three digits: "\101" gives 65.
            if (escaped >= '0' && escaped <= '7') {
                char32_t value = escaped - '0';
                for (int digits = 1;
                     digits < 3 && i < field.size() && field[i] >= '0' && field[i] <= '7';
                     ++digits) {
                    value = value * 8 + (field[i++] - '0');
                }
                return value;
            }
            // Any other escaped character stands for itself, so "\\" gives one backslash.
            return static_cast<unsigned char>(escaped);
        }
    }
    if (byte < 0x80) {
        return byte;
    }
    // UTF-8, as the connection's client encoding is.
    int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    // The lead byte keeps its payload bits and each continuation byte adds six. For E2 82 AC:
    // 0x02, then 0x82, then 0x20AC.
    char32_t value = byte & (0x3F >> extra);
    for (; extra > 0 && i < field.size(); --extra) {
        value = (value << 6) | (static_cast<unsigned char>(field[i++]) & 0x3F);
    }
    return value;
}

} // namespace

BackupRowEncoder::BackupRowEncoder(QString table, const BackupHeader& header)
    : m_table(std::move(table)), m_columns(header.columns()), m_separator(header.separator())
{}

void BackupRowEncoder::encode(QByteArrayView copyRow, QByteArray& out)
{
    ++m_rows;
    if (copyRow.endsWith('\n')) {
        copyRow.chop(1);
    }
    qsizetype start = 0;
    int column = 0;
    const auto columns = static_cast<int>(m_columns.size());
    // Using <= reads an empty last field after a final tab: "a\t" gives "a" and "". After the last
    // field start is size + 1, which ends the loop.
    while (start <= copyRow.size() && column < columns) {
        qsizetype end = copyRow.indexOf('\t', start);
        if (end < 0) {
            end = copyRow.size();
        }
        const QByteArrayView field = copyRow.sliced(start, end - start);
        const BackupColumnKind kind = m_columns[column].kind;
        unsigned problems = 0;
        // NULL is written as an empty value, so on restore it cannot be told from empty text
        // unless the column reads empty as NULL.
        if (field == "\\N") {
            // NULL is the empty text.
        } else if (kind == BackupColumnKind::Boolean && (field == "t" || field == "f")) {
            out += field == "t" ? "True" : "False";
        } else {
            for (qsizetype i = 0; i < field.size();) {
                const char32_t character = nextCharacter(field, i);
                // A memo carries CR as code 3 and LF as code 2, which the decoder turns back.
                // Other kinds cannot hold a line break in a one-line value.
                if (character == 13 || character == 10) {
                    if (kind == BackupColumnKind::Memo) {
                        out += character == 13 ? '\x03' : '\x02';
                    } else {
                        out += ' ';
                        problems |= HoldsLineBreak;
                    }
                } else if (character == static_cast<char32_t>(m_separator)) {
                    out += ' ';
                    problems |= HoldsSeparator;
                } else if (character == 2 || character == 3) {
                    out += ' ';
                    problems |= HoldsCode2Or3;
                } else {
                    const int byte = UnicodeToWindows1252(character);
                    if (byte < 0) {
                        out += '?';
                        problems |= OutsideCodePage;
                    } else {
                        out += static_cast<char>(byte);
                    }
                }
            }
        }
        // Every value, the last one included, is followed by the separator.
        out += m_separator;
        if (problems != 0) {
            note(column, problems);
        }
        start = end + 1;
        ++column;
    }
    // Fewer fields leave column short; extra fields leave start inside the row. Example: with 3
    // columns, "a\tb" and "a\tb\tc\td" are both noted once per row.
    if (column != columns || start <= copyRow.size()) {
        note(-1, BadColumnCount);
    }
    out += "\r\n";
}

void BackupRowEncoder::note(int column, unsigned problems)
{
    // Counted even past MaxNotes, so changedValues() stays complete when notes() is cut short.
    ++m_changedValues;
    if (m_notes.size() >= MaxNotes) {
        return;
    }
    // This is the only case note() gets column -1, and it returns before m_columns is indexed.
    if (problems & BadColumnCount) {
        m_notes.append(QStringLiteral("Table %1, row %2: the server sent a row that does not "
                                      "match the table's columns.")
                           .arg(m_table)
                           .arg(m_rows));
        return;
    }
    QStringList what;
    if (problems & HoldsSeparator) {
        what.append(QStringLiteral("the separator (code %1) was written as a space")
                        .arg(static_cast<int>(m_separator)));
    }
    if (problems & HoldsCode2Or3) {
        what.append(QStringLiteral("a character with code 2 or 3 was written as a space"));
    }
    if (problems & HoldsLineBreak) {
        what.append(QStringLiteral("a line break was written as a space"));
    }
    if (problems & OutsideCodePage) {
        what.append(QStringLiteral("characters outside Windows-1252 were written as \"?\""));
    }
    m_notes.append(QStringLiteral("Table %1, row %2, column %3: %4.")
                       .arg(m_table)
                       .arg(m_rows)
                       .arg(m_columns[column].name, what.join(QStringLiteral("; "))));
}

} // namespace kv
