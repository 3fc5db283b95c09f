#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

namespace kv {

// How a backup file carries a column's values.
enum class BackupColumnKind
{
    Character, // a width, or nothing for a column of any other type
    Memo,      // "M": text whose line breaks travel as codes 3 and 2
    Number,    // "N"
    Boolean    // "B": "True" / "False"
};

struct BackupColumn
{
    QString name;
    QString typeCode; // as on the second line: digits, "M", "N", "B" or empty
    BackupColumnKind kind = BackupColumnKind::Character;
};

// The first two lines of a backup file: the column names, each followed by
// the separator, and one type code per column.
class BackupHeader final
{
public:
    static constexpr char VerticalTab = 11;
    static constexpr char Tab = 9;
    // The file format leaves room for this many names.
    static constexpr int MaxColumns = 499;

    BackupHeader() = default;
    BackupHeader(std::vector<BackupColumn> columns, char separator);

    // The code of a column of the server type as format_type() spells it.
    static QString TypeCodeFor(const QString& serverType);
    static BackupColumnKind KindOf(const QString& typeCode);

    // Reads lines 1 and 2 (without their line ends, in the file's code page).
    // A damaged header throws kv::Error saying what is wrong.
    static BackupHeader parse(QByteArrayView columnLine, QByteArrayView typeLine);

    // Lines 1 and 2 as written, without line ends.
    QByteArray columnLine() const;
    QByteArray typeLine() const;

    const std::vector<BackupColumn>& columns() const { return m_columns; }
    char separator() const { return m_separator; }

    // The type a restore gives the column when it adds it to a table.
    static QString ServerTypeFor(const BackupColumn& column);

private:
    std::vector<BackupColumn> m_columns;
    char m_separator = VerticalTab;
};

} // namespace kv
