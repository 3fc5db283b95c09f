#pragma once

#include <QString>
#include <array>

namespace kv {

struct SettingsRecord;

// What one printed ticket shows: the row being saved or reprinted and the
// ticket window's boxes at that moment.
struct TicketPrintout
{
    // From the row.
    QString FIRSTWGT;
    QString SECONDWGT;
    QString TICKETNO;
    QString TIME;
    QString REGO;
    QString GOODS;
    // From the window.
    QString dateBox;  // "dd/mm/yy"
    QString client;
    QString account;
    QString priceBox; // currency symbol first, as the price box shows it
    std::array<QString, 7> customText;  // [1..6] the custom memos
    std::array<QString, 7> customLabel; // [1..6] their captions
    std::array<bool, 7> customShown{};  // [1..6] memo shown on the window
    QString WeighType;
    bool ContentsOnly = false;
    bool DriverCodeEntered = false;
    QString TruckDriver;
};

// The gross, tare and net lines of a ticket. Weights that are empty count as 0,
// so an open ticket (first weight only) prints what it has.
struct TicketWeightLines
{
    QString gross;
    QString tare;
    QString net;
};
TicketWeightLines BuildWeightLines(const TicketPrintout& ticket, const QString& weightFormat,
                                   const QString& units);

// Prints the ticket through the output engine in the layout the settings choose
// (docket, or the page layout TicketType times), on the driver printer for a
// driver code, with "logo.bmp" from startDirectory on a page ticket, and ends the
// document on the printer. In "PricePerTicket" mode the price is the
// PricePerTicket setting, as the window's price box is set before printing.
// A printing failure is thrown; nothing is left half-open.
void PrintTicket(const TicketPrintout& ticket, const SettingsRecord& settings,
                 const QString& weightFormat, const QString& startDirectory);

} // namespace kv
