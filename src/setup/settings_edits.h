#pragma once

#include "config/settings.h"

#include <QString>
#include <array>
#include <optional>

namespace kv {

// What the settings window's controls hold, as the operator sees them: boxes
// as texts, memos as their whole text, a group of radio buttons as the value
// of its checked button (nothing when none is checked). Arrays of numbered
// settings keep the settings' numbering.
struct SettingsEdits
{
    // "General"
    QString CurrentPrinterName;
    QString LineFeedBetweenTickets;
    QString PrinterFontsize;
    QString PrinterHorizontalScale;
    std::array<QString, 7> CustomLabel; // [1..6]
    std::optional<QString> TicketType;  // "1", "2" or "0"
    QString FooterMessages;             // memo: one message per line
    std::optional<QString> PricingMode; // "PricePerTonne", "PricePerTicket" or ""
    QString PricePerTicket;
    bool DontPrompttoCreateNewVehicle = false;
    bool StockLevelControl = false;
    std::optional<QString> CurrencySymbol;
    std::optional<QString> Units;
    bool PasswordEnabled = false;
    bool OperatorSignIn = false;
    // "Scales"
    std::array<QString, 3> ScaleMakeModel;               // [1..2]
    std::array<std::optional<QString>, 3> ScalePort;     // [1..2]: "1".."4", "NONE"
    std::array<std::optional<QString>, 3> ScaleBaudRate; // [1..2]
    // Camera n watches scale n. The address box never shows the password;
    // an empty password box keeps the stored one.
    std::array<QString, 3> CameraSnapshotURL; // [1..2]
    std::array<QString, 3> CameraPassword;    // [1..2]
    QString PictureKeepDays;
    // "Visualization"
    std::array<QString, 9> VesselProduct;  // [1..8]
    std::array<QString, 9> VesselCapacity; // [1..8]
    // Owner details
    QString OwnerName;
    QString OwnerInfo1;
    QString OwnerInfo2;
    QString WeighbridgeNo;
    QString CompanyNo;
    // "Hokeys"
    std::array<QString, 21> HotkeyCaption; // [1..20]
    // "Receipt"
    QString CustomerName;
    bool PrintTaxInvoiceOnReceipt = true;
    QString HeaderLines; // memo: line n holds HeaderLine n-1
    QString FooterLines; // memo: line n holds FooterLine n-1
    bool AutomaticRecieptPrint = false;
    QString ReceiptPrinterName;
    QString RecieptFontSize;
    QString ReceiptHorizontalScale;
    QString ReceiptVerticalScale;
    QString CrossingThreshold;
    QString ReceiptPrinterFont;
    QString CurrentReceiptNo;
    QString DrawerPort;
    bool DirectDrawerConnection = false;
    QString DrawerOpenSequence;
    // "Driver Station"
    QString DriverPrinterName;
    QString DriverCodeLength;
    std::optional<QString> ScannerPort;
    std::optional<QString> ScannerBaudRate;
};

// The controls' contents that show the settings record.
SettingsEdits EditsFromSettings(const SettingsRecord& settings);

// Line n (from 1) of a memo's text; empty when the memo has fewer lines.
QString MemoLine(const QString& memo, int n);

} // namespace kv
