/*
 * Finds a column in the program's schema tables and reads the length from a "character varying(N)"
 * type. "character varying(40)" gives 40, while "numeric(10,0)" or an unknown column gives 0.
 */
#include "column_width.h"

#include "db/schema.h"

#include <QRegularExpression>

namespace kv {

int ColumnWidth(const QString& table, const QString& column)
{
    static const QRegularExpression varchar(QStringLiteral("^character varying\\((\\d+)\\)$"));
    for (const TableDefinition& definition : SchemaTables()) {
        if (definition.name != table) {
            continue;
        }
        for (const ColumnDefinition& field : definition.columns) {
            if (field.name == column) {
                const QRegularExpressionMatch match = varchar.match(field.type);
                return match.hasMatch() ? match.captured(1).toInt() : 0;
            }
        }
    }
    return 0;
}

} // namespace kv
