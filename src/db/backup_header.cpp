/*
 * Reads and writes the two header lines of a backup file: the column names, and under them one
 * type code per column. "M", "N" and "B" mean memo, number and boolean, digits give a character
 * width, and an empty code means no width. parse decodes both lines from Windows-1252 field by
 * field, checks the count, name lengths and widths, and throws Error quoting a shortened value.
 * columnLine and typeLine write the lines back. TypeCodeFor maps a server type to a code, and
 * ServerTypeFor maps a column back to a server type.
 */
#include "backup_header.h"

#include "core/errors.h"
#include "core/message_text.h"
#include "windows_1252.h"

#include <QRegularExpression>
#include <algorithm>

namespace kv {

namespace {

bool allDigits(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Hands out the fields of a line one at a time, so a damaged line of
// millions of separators is never held as a list.
class FieldCursor
{
public:
    FieldCursor(QByteArrayView line, char separator) : m_line(line), m_separator(separator) {}
    // Returns false only once the position has passed the end, after a field with no following
    // separator. Example "a\tb": "a" (position 2), then "b" (position 4), then false; "a\t" yields
    // "a" and then an empty field.
    bool next(QByteArrayView& field)
    {
        if (m_position > m_line.size()) {
            return false;
        }
        qsizetype end = m_line.indexOf(m_separator, m_position);
        if (end < 0) {
            end = m_line.size();
        }
        field = m_line.sliced(m_position, end - m_position);
        m_position = end + 1;
        return true;
    }

private:
    QByteArrayView m_line;
    char m_separator;
    qsizetype m_position = 0;
};

const QByteArrayView ByteOrderMark("\xEF\xBB\xBF");

constexpr qsizetype LongestName = 63;

// The widest text column the server has.
constexpr int MaxWidth = 10'485'760;

bool isWidth(const QString& text)
{
    // Eight digits is enough for MaxWidth and keeps toInt within int; "0" passes here but fails
    // the range.
    if (!allDigits(text) || text.size() > 8) {
        return false;
    }
    const int width = text.toInt();
    return width >= 1 && width <= MaxWidth;
}

} // namespace

BackupHeader::BackupHeader(std::vector<BackupColumn> columns, char separator)
    : m_columns(std::move(columns)), m_separator(separator)
{}

QString BackupHeader::TypeCodeFor(const QString& serverType)
{
    // Example: "character varying(40)" gives "40"; "character varying" without width, or any
    // unlisted type, gives an empty code.
    static const QRegularExpression varchar(QStringLiteral("^character varying\\((\\d+)\\)$"));
    const QRegularExpressionMatch match = varchar.match(serverType);
    if (match.hasMatch()) {
        return match.captured(1);
    }
    if (serverType == QLatin1String("boolean")) {
        return QStringLiteral("B");
    }
    if (serverType == QLatin1String("text")) {
        return QStringLiteral("M");
    }
    if (serverType.startsWith(QLatin1String("numeric")) || serverType == QLatin1String("real") ||
        serverType == QLatin1String("double precision")) {
        return QStringLiteral("N");
    }
    return {};
}

BackupColumnKind BackupHeader::KindOf(const QString& typeCode)
{
    if (typeCode == QLatin1String("M")) {
        return BackupColumnKind::Memo;
    }
    if (typeCode == QLatin1String("N")) {
        return BackupColumnKind::Number;
    }
    if (typeCode == QLatin1String("B")) {
        return BackupColumnKind::Boolean;
    }
    // Digits, an empty code and any unknown code all count as Character; parse then refuses
    // unknown non-empty codes through the width check.
    return BackupColumnKind::Character;
}

BackupHeader BackupHeader::parse(QByteArrayView columnLine, QByteArrayView typeLine)
{
    // Editors that save as UTF-8 put a byte-order mark in front of the first name.
    if (columnLine.startsWith(ByteOrderMark)) {
        columnLine = columnLine.sliced(ByteOrderMark.size());
    }
    // Tab wins when the name line has any; the type line is split with the same separator.
    const char separator = columnLine.contains(Tab) ? Tab : VerticalTab;
    FieldCursor names(columnLine, separator);
    FieldCursor codes(typeLine, separator);
    std::vector<BackupColumn> columns;
    QByteArrayView name;
    // An empty name ends the list, so the trailing separator that columnLine writes adds no
    // column, and anything after an empty field is ignored.
    while (names.next(name) && !name.isEmpty()) {
        if (static_cast<int>(columns.size()) == MaxColumns) {
            throw Error(QStringLiteral("The file names more than %1 columns.").arg(MaxColumns));
        }
        BackupColumn column;
        // The server's names are at most 63 bytes long; it would cut a longer one
        // and so fill another column.
        column.name =
            DecodeWindows1252(name.first(std::min<qsizetype>(name.size(), LongestName + 1)));
        // A Windows-1252 byte above 127 becomes two or three UTF-8 bytes, so the decoded length is
        // checked too; 40 bytes of "é" decode to 80 UTF-8 bytes and are refused.
        if (name.size() > LongestName || column.name.toUtf8().size() > LongestName) {
            throw Error(QStringLiteral("The first line of the file names a column longer than %1 "
                                       "bytes (\"%2\"); it is not a backup file or it is damaged.")
                            .arg(LongestName)
                            .arg(ElideValue(column.name)));
        }
        QByteArrayView code;
        // A missing code leaves the view empty, making the column Character with no width.
        codes.next(code);
        // A longer code is no code at all; only what a message quotes of it is read.
        column.typeCode = DecodeWindows1252(
            code.first(std::min<qsizetype>(code.size(), LongestValueInMessage + 1)));
        column.kind = KindOf(column.typeCode);
        if (column.kind == BackupColumnKind::Character && !column.typeCode.isEmpty() &&
            !isWidth(column.typeCode)) {
            throw Error(QStringLiteral("The second line of the file gives \"%1\" as the width of "
                                       "column \"%2\"; a width is a whole number from 1 to %3.")
                            .arg(ElideValue(column.typeCode), ElideValue(column.name))
                            .arg(MaxWidth));
        }
        columns.push_back(std::move(column));
    }
    if (columns.empty()) {
        throw Error(QStringLiteral("The first line of the file names no columns."));
    }
    return BackupHeader(std::move(columns), separator);
}

QByteArray BackupHeader::columnLine() const
{
    QByteArray line;
    for (const BackupColumn& column : m_columns) {
        line += EncodeWindows1252(column.name);
        // The separator follows every name including the last, while typeLine puts one only
        // between codes.
        line += m_separator;
    }
    return line;
}

QByteArray BackupHeader::typeLine() const
{
    QByteArray line;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (i > 0) {
            line += m_separator;
        }
        line += m_columns[i].typeCode.toLatin1();
    }
    return line;
}

QString BackupHeader::ServerTypeFor(const BackupColumn& column)
{
    // A column named "serial" comes back as a serial whatever its code.
    if (column.name == QLatin1String("serial")) {
        return QStringLiteral("serial NOT NULL");
    }
    switch (column.kind) {
    case BackupColumnKind::Memo:
        return QStringLiteral("text");
    case BackupColumnKind::Number:
        return QStringLiteral("numeric");
    case BackupColumnKind::Boolean:
        return QStringLiteral("boolean");
    case BackupColumnKind::Character:
        break;
    }
    // A column of another type carries no width; it comes back as text of any length.
    if (column.typeCode.isEmpty()) {
        return QStringLiteral("character varying");
    }
    // Checked again because a header can be built directly, not only through parse.
    if (!isWidth(column.typeCode)) {
        throw Error(QStringLiteral("\"%1\" is not a width.").arg(ElideValue(column.typeCode)));
    }
    return QStringLiteral("character varying(%1)").arg(column.typeCode);
}

} // namespace kv
