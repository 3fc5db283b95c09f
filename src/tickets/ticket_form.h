#pragma once

#include <QString>
#include <array>

namespace kv {

// What the ticket window holds when a ticket is saved: its boxes and the
// ticket state, as texts the way the boxes show them.
struct TicketForm
{
    QString ticketNo;
    QString dateBox; // "dd/mm/yy"
    QString timeBox; // "hh:mm:ss"
    QString rego;
    QString client;
    QString account;
    QString goods;
    QString pricePerUnit;
    QString priceBox;                             // currency symbol first
    QString currencySymbol = QStringLiteral("$"); // the symbol the price box starts with
    QString gross;
    QString tare;
    QString net;
    std::array<QString, 7> custom;      // [1..6]
    std::array<QString, 7> customLabel; // [1..6]
    std::array<bool, 7> customShown{};  // [1..6]
    QString direction;                  // "I", "O" or "" for not applicable
    QString truckDriver;

    QString ticketMode;
    QString weighType;
    bool contentsOnly = false;
    bool driverCodeEntered = false;
    int scaleNumber = 1;

    // For the audit trail: weights typed by hand with the live weight beside
    // them, and a price typed over the computed one.
    bool manualWeighing = false;
    QString liveWeight;
    bool priceOverridden = false;
};

} // namespace kv
