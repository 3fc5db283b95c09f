#pragma once

#include "core/decimal.h"

#include <QStringList>
#include <vector>

namespace kv {

class LocaleDecimalReader;
class ReportRows;

// The row the client and goods reports write for each ticket, and its headings.
struct TicketDetailRow
{
    // The ticket columns a statement selects, in this order, for read().
    static QStringList columns();
    static QStringList headings(); // "Date", ..., the first three custom captions

    // What the row shows and the CSV record it gives.
    struct Texts
    {
        QStringList shown;
        QStringList csv;
    };
    // The row of the ticket whose columns() start at field first. The value must
    // be a number (empty counts 0), else ConversionError.
    static Texts read(const ReportRows& rows, int first, const LocaleDecimalReader& numbers);

    // The CSV header of reports made of these rows and product totals, and
    // the columns of it that hold figures.
    static QStringList csvHeader();
    static QList<int> csvNumberColumns();
    // A product total as a CSV record.
    static QStringList csvTotal(const QString& name, const QString& weight, const QString& units,
                                Decimal value);

    static const std::vector<int> ClientPositions;
    static const std::vector<int> GoodsHeadingPositions;
    static const std::vector<int> GoodsPositions;
    static const std::vector<int> TotalPositions;
};

} // namespace kv
