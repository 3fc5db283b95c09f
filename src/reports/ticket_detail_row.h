#pragma once

#include <QStringList>
#include <vector>

namespace kv {

class NumberReader;
class ReportRows;

// The row the client and goods reports write for each ticket, and its headings.
struct TicketDetailRow
{
    // The ticket columns a statement selects, in this order, for texts().
    static QStringList columns();
    static QStringList headings(); // "Date", ..., the first three custom captions
    // The row of the ticket whose columns() start at field first. The value must
    // be a number (empty counts 0), else ConversionError.
    static QStringList texts(const ReportRows& rows, int first, const NumberReader& numbers);
    // The CSV header of reports made of these rows and product totals.
    static QStringList csvHeader();
    // A detail row as a CSV record.
    static QStringList csvDetail(const QStringList& texts);
    // A product total (name, weight, units, value) as a CSV record.
    static QStringList csvTotal(const QStringList& texts);

    static const std::vector<int> ClientPositions;
    static const std::vector<int> GoodsHeadingPositions;
    static const std::vector<int> GoodsPositions;
    static const std::vector<int> TotalPositions;
};

} // namespace kv
