#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

// One line of a report as the output engine writes it: a plain line (an empty
// one included) or a row of columns. Rows that carry figures also have the
// fields they give a CSV file, in the order of the document's CSV header.
struct ReportRow
{
    enum class Kind
    {
        Line,
        Columns
    };
    Kind kind = Kind::Line;
    QString text;      // Line
    QStringList texts; // Columns
    std::vector<int> positions;
    QStringList csv; // empty: the row is not a CSV record

    static ReportRow line(const QString& text) { return {Kind::Line, text, {}, {}, {}}; }
};

// Everything one report writes, produced from the database before any job
// begins, so that screen, printer, PDF and CSV get the same lines.
struct ReportDocument
{
    QString kind; // "goods", "client", "truck", "item"
    // Client, goods and item reports print their page headers at 12 points.
    bool twelvePointHeaders = false;
    QStringList csvHeader;
    // The CSV columns that hold figures: plain numbers, points for decimals,
    // no currency symbol. Every other CSV cell is text.
    QList<int> csvNumberColumns;
    std::vector<ReportRow> rows;

    void addLine(const QString& text) { rows.push_back(ReportRow::line(text)); }
    void addColumns(QStringList texts, const std::vector<int>& positions, QStringList csv = {})
    {
        rows.push_back({ReportRow::Kind::Columns, {}, std::move(texts), positions, std::move(csv)});
    }
};

} // namespace kv
