/*
 * Builds a finished two-weight ticket printout and a printer settings record (Kg, price per tonne,
 * owner details) that printing tests copy and change, plus a helper that spells out runs of spaces
 * for expected printed text.
 */
#pragma once

// A ticket and settings the printing tests start from and vary.
#include "config/settings.h"
#include "tickets/ticket_printout.h"

namespace kvtest {

inline kv::TicketPrintout SampleTicket()
{
    kv::TicketPrintout ticket;
    // Every field is set as text, the weights included.
    ticket.FIRSTWGT = QStringLiteral("14200");
    ticket.SECONDWGT = QStringLiteral("32000");
    ticket.TICKETNO = QStringLiteral("000123");
    ticket.TIME = QStringLiteral("10:15:00");
    ticket.REGO = QStringLiteral("ABC123");
    ticket.GOODS = QStringLiteral("GRAVEL");
    ticket.dateBox = QStringLiteral("17/03/24");
    ticket.client = QStringLiteral("SMITH HAULAGE");
    ticket.account = QStringLiteral("C001");
    ticket.priceBox = QStringLiteral("$ 50.00");
    ticket.WeighType = QStringLiteral("COMPLETE");
    ticket.TruckDriver = QStringLiteral("J BLOGGS");
    return ticket;
}

inline kv::SettingsRecord SampleSettings()
{
    kv::SettingsRecord settings;
    settings.PrinterFontsize = 10;
    settings.Units = QStringLiteral("Kg");
    settings.PricingMode = QStringLiteral("PricePerTonne");
    settings.CurrencySymbol = QStringLiteral("$");
    settings.TicketType = 1;
    settings.LineFeedBetweenTickets = 2;
    settings.WeighbridgeNo = QStringLiteral("WB-7");
    settings.OwnerName = QStringLiteral("Kelvamoran Quarry");
    settings.OwnerInfo1 = QStringLiteral("1 Quarry Road");
    settings.OwnerInfo2 = QStringLiteral("Dunmore");
    settings.ABN = QStringLiteral("ABN 12 345 678 901");
    return settings;
}

// For example, Blanks(3) gives three spaces, for writing the padding expected between columns of a
// printed line.
inline QString Blanks(int count)
{
    return QString(count, QLatin1Char(' '));
}

} // namespace kvtest
