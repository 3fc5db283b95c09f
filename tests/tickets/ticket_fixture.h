#pragma once

// Shared by the ticket tests: a test database with a scripted presenter, the
// columns of the Tickets table, and a ticket form to start from.

#include "registers/register_fixture.h"
#include "tickets/ticket_form.h"

#include <QStringList>

namespace kvtest {

// Every column of Tickets a save may write, in table order.
inline QStringList TicketColumnNames()
{
    return {"TICKETNO",  "DATE",       "TIME",      "CLIENTNAME", "ACCOUNT",  "GOODS",   "PRICEPT",
            "REGO",      "TARE",       "NET",       "CUSTOM1",    "CUSTOM2",  "CUSTOM3", "CUSTOM4",
            "CUSTOM5",   "CUSTOM6",    "NUMNET",    "TYPE",       "DRIVER",   "STATUS",  "FIRSTWGT",
            "SECONDWGT", "PRICETOPAY", "FWSCALENO", "SWSCALENO",  "DIRECTION"};
}

// A one-pass ticket of a known truck, 17 March 2024, Kg.
inline kv::TicketForm SampleForm()
{
    kv::TicketForm form;
    form.ticketNo = QStringLiteral("000001");
    form.dateBox = QStringLiteral("17/03/24");
    form.timeBox = QStringLiteral("10:15:00");
    form.rego = QStringLiteral("ABC123");
    form.client = QStringLiteral("Acme Waste");
    form.account = QStringLiteral("AC01");
    form.goods = QStringLiteral("Clean Fill");
    form.pricePerUnit = QStringLiteral("2");
    form.priceBox = QStringLiteral("$ 35600.00");
    form.gross = QStringLiteral("32000");
    form.tare = QStringLiteral("14200");
    form.net = QStringLiteral("17800");
    form.custom.at(1) = QStringLiteral("DOCK 4");
    form.truckDriver = QStringLiteral("Sam Hill");
    form.ticketMode = QStringLiteral("New Ticket");
    form.weighType = QStringLiteral("COMPLETE");
    return form;
}

class TicketFixture : public RegisterFixture
{
protected:
    QStringList tickets() { return stored(QStringLiteral("Tickets"), TicketColumnNames()); }
    QStringList ticketColumns(const QStringList& columns)
    {
        return stored(QStringLiteral("Tickets"), columns);
    }
    void seedTicket(const QString& number, const QString& rego, const QString& status,
                    const QString& firstWeight = QStringLiteral("14200"))
    {
        seed(QStringLiteral("Tickets"),
             {QStringLiteral("TICKETNO"), QStringLiteral("REGO"), QStringLiteral("STATUS"),
              QStringLiteral("FIRSTWGT"), QStringLiteral("TYPE")},
             {number, rego, status, firstWeight, QStringLiteral("CYCLE MASS")});
    }
};

} // namespace kvtest
