#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace kv {

class SettingsStore;

// The key every setting of the program lives under.
inline const QString SettingsKey = QStringLiteral("Kelvamoran");

// Every setting of the program, one field per stored key. Numbered keys are
// arrays indexed by the key's number; slot 0 of a 1-based array is unused.
struct SettingsRecord
{
    QString CustomerName;
    QString CurrentReceiptNo = QStringLiteral("0000000001");
    QString DrawerPort = QStringLiteral("COM1");
    std::array<QString, 20> FooterLine;
    std::array<QString, 20> HeaderLine;
    QString DrawerOpenSequence = QStringLiteral("27,112,0,25,250");
    QString ReceiptPrinterFont = QStringLiteral("Times New Roman");
    QString ReceiptPrinterName;
    QString DriverPrinterName;
    QString logo;
    bool PrintTaxInvoiceOnReceipt = true;
    bool AutomaticRecieptPrint = false;
    bool DirectDrawerConnection = false;
    int RecieptFontSize = 10;
    double ReceiptHorizontalScale = 1.0;
    double ReceiptVerticalScale = 1.0;
    double LogoLeftOffset = 10.0;
    QString ScaleMakeModel1;
    QString ScaleMakeModel2;
    double PrinterHorizontalScale = 1.0;
    QString ScalePort1;
    QString ScalePort2;
    QString ScaleBaudRate1;
    QString ScaleBaudRate2;
    QString ScannerPort;
    QString ScannerBaudRate;
    // A weight above this (in the site's units) on a scale is a vehicle crossing it.
    double CrossingThreshold = 400;
    std::array<QString, 7> CustomLabel;    // [1..6]
    std::array<QString, 21> HotkeyCaption; // [1..20]
    int DriverCodeLength = 0;
    bool DontPrompttoCreateNewVehicle = false;
    int LineFeedBetweenTickets = 2;
    int TicketType = 1;
    bool PasswordEnabled = false;
    // Operators sign in with their own names and levels.
    bool OperatorSignIn = false;
    QString PricingMode;
    QString PricePerTicket = QStringLiteral("10.00");
    QString CurrentPrinterName;
    bool StockLevelControl = false;
    std::array<QString, 9> VesselProduct;  // [1..8]
    std::array<QString, 9> VesselCapacity; // [1..8]
    QString CurrencySymbol = QStringLiteral("$");
    QString OwnerName;
    QString OwnerInfo1;
    QString OwnerInfo2;
    QString WeighbridgeNo;
    QString ABN;
    int PrinterFontsize = 10;
    QString Units = QStringLiteral("Kg");
    std::array<QString, 6> FooterMessage; // [1..5]
    QString SQLDatabaseName = QStringLiteral("postgres");
    QString SQLUserName = QStringLiteral("postgres");
    QString SQLPassword = QStringLiteral("vintaroq");
    QString SQLConnection = QStringLiteral("localhost");
    QString SQLPort = QStringLiteral("5432");
    // Passwords the connection tries after the configured one, and the one the
    // connection window proposes for the family database; kept as settings so
    // a site can change them.
    QString SQLFallbackPassword1 = QStringLiteral("Q!nd7Lex");
    QString SQLFallbackPassword2 = QStringLiteral("vintaroq");
    QString SQLFamilyPassword = QStringLiteral("Tarvo");
    // libpq's sslmode for every connection: "require" (or a verify mode) keeps
    // passwords off a connection without SSL.
    QString SQLSSLMode = QStringLiteral("prefer");
    // Addresses that answer with a JPEG picture of scale 1 and of scale 2;
    // empty for no camera. A user and password in them are secrets.
    QString CameraSnapshotURL1;
    QString CameraSnapshotURL2;
    // Pictures older than this may be removed from the settings window.
    int PictureKeepDays = 365;
};

// The values SQLSSLMode may take, libpq's sslmode words.
bool IsSslMode(const QString& mode);

// The program's settings, loaded once at start.
extern SettingsRecord Settings;

struct LoadSettingsResult
{
    SettingsRecord settings;
    bool writeFailed = false; // the database defaults could not be written back
    QStringList outOfRange;   // one line per stored number replaced by its default
};

// Reads every key in order, applying the defaults, and writes back the
// database defaults that were missing or empty. A stored number outside its
// range takes the default; each one is logged and listed in outOfRange.
LoadSettingsResult LoadSettings(SettingsStore& store);

// Text from a stored number the way the loader converts it: nothing when it is not a number.
std::optional<int> IntegerFromText(const QString& text);
std::optional<double> NumberFromText(const QString& text);

} // namespace kv
