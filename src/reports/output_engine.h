#pragma once

#include "print_font.h"
#include "printer_index.h" // PrinterIndex, PrinterIndexOf

#include <QString>
#include <array>
#include <span>

class QImage;

namespace kv {

// The program's single path to paper and to the on-screen report window.
// One job at a time: set exactly one of OutputToPrinter / OutputToScreen (and
// PrinterIndex for the printer), call OutputBegin, write lines and rows, then
// OutputEnd. The print font size is Settings.PrinterFontsize, read at each
// job start and each page header.

inline bool OutputToPrinter = false;
inline bool OutputToScreen = false;
// Page headers of the current printer job carry no page number; cleared when the job ends.
inline bool SuppressPageNumbers = false;
// Names the job in the file name when it is written as a PDF ("Report", "Ticket",
// "Receipt"); back to "Report" when the job ends.
inline QString OutputJobKind = QStringLiteral("Report");

// Position of the next line, in pixels of the destination. Callers may move it
// (a receipt moves it below its logo).
inline int OutputY = 0;
// Printable page size in printer pixels, read when a printer job begins.
inline int PageHeight = 0;
inline int PageWidth = 0;
// Page headers written in the current printer job.
inline int PageNumber = 0;

constexpr int MaxColumns = 50;
inline std::array<QString, MaxColumns> ColumnTexts;
inline std::array<int, MaxColumns> ColumnPositions{};

// Begins a job; orientation "P" portrait, "L" landscape, anything else keeps
// the orientation of the previous printer job. Always true.
bool OutputBegin(const QString& orientation);
// One line of text; an empty text gives an empty line.
void OutputLine(const QString& text);
// One row of count columns (at most 50). A position p >= 0 starts the text p
// column units from the left; p < 0 ends it |p| units from the left.
void OutputColumns(std::span<const QString> texts, std::span<const int> positions, int count);
// Sets the printer font for the lines that follow: an empty face and a size of
// 0 keep the current ones; styleCode as for ApplyStyleCode. Writes nothing.
void OutputStyledLine(const QString& fontName, int fontSize, const QString& styleCode);
// Starts a printed page: "Page:n" at the top right and one header line.
void OutputPageHeader();
// Finishes the job: a printer job gets the copyright line at the foot of its
// last page and is sent; a screen job shows the report window until it is closed.
void OutputEnd();

// Drops the job in progress without finishing it, for a caller that an error
// stopped half way: the printer is released and no window is shown.
void OutputAbandon();

// Drops any job in progress and puts every value above, the printer's font and
// its orientation back to how the program starts.
void ResetOutputEngine();

// For layouts that end their printed document themselves (tickets): sends the
// document without the copyright line.
void EndPrintDocument();
// Draws a picture on the current printed page at (x, y) printer pixels.
void OutputPicture(int x, int y, const QImage& image);
// Pixels per inch of the current printer job's text.
int OutputPixelsPerInch();

// The printer's font now (kept between jobs like the printer's own).
PrintFont CurrentPrinterFont();

// The text of the copyright line that ends every printed job.
QString CopyrightNotice();

} // namespace kv
