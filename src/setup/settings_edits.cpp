/*
 * Converts a SettingsRecord into the texts and choices the settings window's controls show, and
 * reads single lines back out of memo texts. Numbers become decimal text, scale values go through
 * ShortestDecimal, and line arrays become newline-joined memos. Numbered arrays keep slot 0 unused
 * so that slot n holds setting n.
 */
#include "settings_edits.h"

#include "config/camera_address.h"
#include "core/text_helpers.h"

#include <QStringList>

namespace kv {

namespace {

// Joins all twenty lines, empty ones included, so the memo always has twenty lines and line n
// holds element n-1; MemoLine reads them back by that position.
QString joinedLines(const std::array<QString, 20>& lines)
{
    return QStringList(lines.begin(), lines.end()).join(QLatin1Char('\n'));
}

} // namespace

SettingsEdits EditsFromSettings(const SettingsRecord& s)
{
    SettingsEdits e;
    e.CurrentPrinterName = s.CurrentPrinterName;
    e.LineFeedBetweenTickets = QString::number(s.LineFeedBetweenTickets);
    e.PrinterFontsize = QString::number(s.PrinterFontsize);
    e.PrinterHorizontalScale = ShortestDecimal(s.PrinterHorizontalScale);
    e.CustomLabel = s.CustomLabel;
    e.TicketType = QString::number(s.TicketType);
    QStringList messages;
    for (int i = 1; i <= 5; ++i) {
        if (!s.FooterMessage[i].isEmpty()) {
            messages << s.FooterMessage[i];
        }
    }
    e.FooterMessages = messages.join(QLatin1Char('\n'));
    e.PricingMode = s.PricingMode;
    e.PricePerTicket = s.PricePerTicket;
    e.DontPrompttoCreateNewVehicle = s.DontPrompttoCreateNewVehicle;
    e.StockLevelControl = s.StockLevelControl;
    e.CurrencySymbol = s.CurrencySymbol;
    e.Units = s.Units;
    e.PasswordEnabled = s.PasswordEnabled;
    e.OperatorSignIn = s.OperatorSignIn;
    // Slot 0 of each scale and camera array is a blank placeholder.
    e.ScaleMakeModel = {QString(), s.ScaleMakeModel1, s.ScaleMakeModel2};
    e.ScalePort = {std::nullopt, s.ScalePort1, s.ScalePort2};
    e.ScaleBaudRate = {std::nullopt, s.ScaleBaudRate1, s.ScaleBaudRate2};
    e.CameraSnapshotURL = {QString(), CameraAddressForEditing(s.CameraSnapshotURL1),
                           CameraAddressForEditing(s.CameraSnapshotURL2)};
    e.PictureKeepDays = QString::number(s.PictureKeepDays);
    e.VesselProduct = s.VesselProduct;
    e.VesselCapacity = s.VesselCapacity;
    e.OwnerName = s.OwnerName;
    e.OwnerInfo1 = s.OwnerInfo1;
    e.OwnerInfo2 = s.OwnerInfo2;
    e.WeighbridgeNo = s.WeighbridgeNo;
    e.CompanyNo = s.ABN;
    e.HotkeyCaption = s.HotkeyCaption;
    e.CustomerName = s.CustomerName;
    e.PrintTaxInvoiceOnReceipt = s.PrintTaxInvoiceOnReceipt;
    e.HeaderLines = joinedLines(s.HeaderLine);
    e.FooterLines = joinedLines(s.FooterLine);
    e.AutomaticRecieptPrint = s.AutomaticRecieptPrint;
    e.ReceiptPrinterName = s.ReceiptPrinterName;
    e.RecieptFontSize = QString::number(s.RecieptFontSize);
    e.ReceiptHorizontalScale = ShortestDecimal(s.ReceiptHorizontalScale);
    e.ReceiptVerticalScale = ShortestDecimal(s.ReceiptVerticalScale);
    e.CrossingThreshold = ShortestDecimal(s.CrossingThreshold);
    e.ReceiptPrinterFont = s.ReceiptPrinterFont;
    e.CurrentReceiptNo = s.CurrentReceiptNo;
    e.DrawerPort = s.DrawerPort;
    e.DirectDrawerConnection = s.DirectDrawerConnection;
    e.DrawerOpenSequence = s.DrawerOpenSequence;
    e.DriverPrinterName = s.DriverPrinterName;
    e.DriverCodeLength = QString::number(s.DriverCodeLength);
    e.ScannerPort = s.ScannerPort;
    e.ScannerBaudRate = s.ScannerBaudRate;
    return e;
}

QString MemoLine(const QString& memo, int n)
{
    // An empty memo gives an empty text for every n.
    if (memo.isEmpty()) {
        return {};
    }
    const QStringList lines = memo.split(QLatin1Char('\n'));
    // n counts from 1: for the memo "a\nb", n = 2 gives "b", while 0 or 3 give an empty text.
    return n >= 1 && n <= lines.size() ? lines.at(n - 1) : QString();
}

} // namespace kv
