/*
 * Builds a SettingsRecord from the store. Each field starts at the record's default and takes the
 * stored value only when it is present, of the expected type, an allowed choice and within its
 * range. Loader does the reads and collects a line for each value out of range. Database values
 * that are missing or unusable are written back with their defaults, and LoadSettings commits the
 * store last so those write-backs and the created key reach the file. The result carries the
 * record, the out-of-range lines and whether that commit failed.
 */
#include "settings.h"

#include "setting_ranges.h"
#include "settings_store.h"

#include <QDebug>
#include <QLocale>
#include <QStringList>

namespace kv {

// LoadSettings does not assign this record; it returns a fresh one.
SettingsRecord Settings;

bool IsSslMode(const QString& mode)
{
    // Modes are matched exactly and case-sensitively, so "Require" is refused.
    static const QStringList modes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                                      QStringLiteral("prefer"),    QStringLiteral("require"),
                                      QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes.contains(mode);
}

std::optional<int> IntegerFromText(const QString& text)
{
    bool ok = false;
    // The user's locale is tried first, so "1,000" in an English locale gives 1000; text the
    // locale refuses is parsed again in the C form.
    const int value = QLocale().toInt(text.trimmed(), &ok);
    if (ok) {
        return value;
    }
    const int plain = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(plain) : std::nullopt;
}

std::optional<double> NumberFromText(const QString& text)
{
    bool ok = false;
    // The locale's form is tried first and the C form with a decimal point second; the first that
    // parses wins.
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (ok) {
        return value;
    }
    const double plain = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(plain) : std::nullopt;
}

namespace {

// Reads one named value at a time from the settings key into a field, leaving the field untouched
// when the value does not qualify. It only reads, except database, which writes through the store
// passed to it.
class Loader
{
public:
    explicit Loader(const SettingsStore& store) : m_store(store) {}

    const QStringList& outOfRange() const { return m_outOfRange; }

    void text(const QString& name, QString& field) const
    {
        if (const auto value = storedText(name)) {
            field = *value;
        }
    }
    // A text that must be one of the allowed values; anything else leaves the default.
    void choice(const QString& name, QString& field,
                std::initializer_list<const char*> allowed) const
    {
        const auto value = storedText(name);
        if (!value) {
            return;
        }
        for (const char* candidate : allowed) {
            if (*value == QLatin1String(candidate)) {
                field = *value;
                return;
            }
        }
    }
    // integer and floating take numbers stored as numbers. Both pass through take, which may add
    // an out-of-range line, so they are not const.
    void integer(const QString& name, int& field, SettingRange range)
    {
        if (const auto value = m_store.readInteger(SettingsKey, name)) {
            take(name, *value, field, range);
        }
    }
    void boolean(const QString& name, bool& field) const
    {
        // Booleans have no range, so any stored boolean is taken.
        if (const auto value = m_store.readBoolean(SettingsKey, name)) {
            field = *value;
        }
    }
    void floating(const QString& name, double& field, SettingRange range)
    {
        if (const auto value = m_store.readFloat(SettingsKey, name)) {
            take(name, *value, field, range);
        }
    }
    // The number is stored as text; text that is not a number leaves the default silently, without
    // an out-of-range line.
    void integerText(const QString& name, int& field, SettingRange range)
    {
        const auto value = storedText(name);
        if (value) {
            if (const auto number = IntegerFromText(*value)) {
                take(name, *number, field, range);
            }
        }
    }
    void numberText(const QString& name, double& field, SettingRange range)
    {
        const auto value = storedText(name);
        if (value) {
            if (const auto number = NumberFromText(*value)) {
                take(name, *number, field, range);
            }
        }
    }
    // A database value: missing, empty (unless emptyKept) or of another type
    // takes the default, which is written back; a stored value replaced so is
    // said in the log, without the value itself.
    void database(const QString& readName, const QString& writeName, QString& field,
                  SettingsStore& store, bool emptyKept = false, bool secret = false) const
    {
        // Whether the value exists at all is read separately, so a stored empty text and a missing
        // one can be told apart.
        const bool stored = m_store.read(SettingsKey, readName).has_value();
        const auto value = m_store.readText(SettingsKey, readName);
        // For example, a stored empty SQLPassword stays empty because emptyKept is set, while a
        // stored empty SQLUserName gets the default, a warning and a write-back.
        if (value && (!value->isEmpty() || (emptyKept && stored))) {
            field = *value;
            return;
        }
        // A missing value is only written back, without a warning.
        if (stored) {
            qWarning().noquote() << QStringLiteral("The setting %1 holds no usable value (%2); %3 "
                                                   "is used and stored instead.")
                                        .arg(readName,
                                             value ? QStringLiteral("it is empty")
                                                   : QStringLiteral("it is not a text"),
                                             secret ? QStringLiteral("the default")
                                                    : QLatin1Char('"') + field + QLatin1Char('"'));
        }
        // The read and write names may differ, as they do for SQLPort and SQLport.
        store.writeText(SettingsKey, writeName, field);
    }

private:
    template <typename Number>
    void take(const QString& name, Number value, Number& field, SettingRange range)
    {
        // Not-a-number fails contains, so it takes the default like any other value outside the
        // range.
        if (range.contains(static_cast<double>(value))) {
            field = value;
            return;
        }
        // The field still holds the default here. For example, LineFeedBetweenTickets stored as
        // 500 gives "holds 500, outside 0 to 99; the default ... is used", and the field keeps its
        // default.
        const QString line =
            QStringLiteral("The setting %1 holds %2, outside %3 to %4; the default %5 is used.")
                .arg(name, QString::number(value), QString::number(range.lowest),
                     QString::number(range.highest), QString::number(field));
        qWarning().noquote() << line;
        m_outOfRange << line;
    }

    // A text that is stored as a text; missing or of another type gives nothing.
    std::optional<QString> storedText(const QString& name) const
    {
        if (!m_store.read(SettingsKey, name)) {
            return std::nullopt;
        }
        return m_store.readText(SettingsKey, name);
    }

    const SettingsStore& m_store;
    QStringList m_outOfRange;
};

QString numbered(const char* stem, int n)
{
    // numbered("FooterLine", 0) gives "FooterLine0".
    return QLatin1String(stem) + QString::number(n);
}

// These are matched exactly by choice; any other stored port or baud text keeps the record's
// default.
const std::initializer_list<const char*> PortTexts = {"1", "2", "3", "4", "NONE"};
const std::initializer_list<const char*> BaudTexts = {"1200", "2400", "4800", "9600", "19200"};

} // namespace

LoadSettingsResult LoadSettings(SettingsStore& store)
{
    // The key is created first so the database write-backs below land under it.
    store.createKey(SettingsKey);
    Loader load(store);
    // Every field starts at the record's default, which each load call below keeps when the stored
    // value does not qualify.
    SettingsRecord s;

    load.text(QStringLiteral("CustomerName"), s.CustomerName);
    load.text(QStringLiteral("CurrentReceiptNo"), s.CurrentReceiptNo);
    load.text(QStringLiteral("DrawerPort"), s.DrawerPort);
    // Footer and header lines are numbered from 0 to 19.
    for (int i = 0; i < 20; ++i) {
        load.text(numbered("FooterLine", i), s.FooterLine[i]);
    }
    for (int i = 0; i < 20; ++i) {
        load.text(numbered("HeaderLine", i), s.HeaderLine[i]);
    }
    load.text(QStringLiteral("DrawerOpenSequence"), s.DrawerOpenSequence);
    load.text(QStringLiteral("ReceiptPrinterFont"), s.ReceiptPrinterFont);
    load.text(QStringLiteral("ReceiptPrinterName"), s.ReceiptPrinterName);
    load.text(QStringLiteral("DriverPrinterName"), s.DriverPrinterName);
    load.text(QStringLiteral("logo"), s.logo);
    load.boolean(QStringLiteral("PrintTaxInvoiceOnReceipt"), s.PrintTaxInvoiceOnReceipt);
    load.boolean(QStringLiteral("AutomaticRecieptPrint"), s.AutomaticRecieptPrint);
    load.boolean(QStringLiteral("DirectDrawerConnection"), s.DirectDrawerConnection);
    load.integer(QStringLiteral("RecieptFontSize"), s.RecieptFontSize,
                 SettingRanges::RecieptFontSize);
    load.numberText(QStringLiteral("ReceiptHorizontalScale"), s.ReceiptHorizontalScale,
                    SettingRanges::ReceiptHorizontalScale);
    load.numberText(QStringLiteral("ReceiptVerticalScale"), s.ReceiptVerticalScale,
                    SettingRanges::ReceiptVerticalScale);
    load.numberText(QStringLiteral("LogoLeftOffset"), s.LogoLeftOffset,
                    SettingRanges::LogoLeftOffset);
    load.text(QStringLiteral("ScaleMakeModel1"), s.ScaleMakeModel1);
    load.text(QStringLiteral("ScaleMakeModel2"), s.ScaleMakeModel2);
    load.floating(QStringLiteral("PrinterHorizontalScale"), s.PrinterHorizontalScale,
                  SettingRanges::PrinterHorizontalScale);
    load.choice(QStringLiteral("ScalePort1"), s.ScalePort1, PortTexts);
    load.choice(QStringLiteral("ScalePort2"), s.ScalePort2, PortTexts);
    load.choice(QStringLiteral("ScaleBaudRate1"), s.ScaleBaudRate1, BaudTexts);
    load.choice(QStringLiteral("ScaleBaudRate2"), s.ScaleBaudRate2, BaudTexts);
    load.text(QStringLiteral("ScannerPort"), s.ScannerPort);
    load.text(QStringLiteral("ScannerBaudRate"), s.ScannerBaudRate);
    load.numberText(QStringLiteral("CrossingThreshold"), s.CrossingThreshold,
                    SettingRanges::CrossingThreshold);
    // Custom labels, hotkey captions, vessels and footer messages are numbered from 1, so element
    // 0 of their arrays is never loaded.
    for (int i = 1; i <= 6; ++i) {
        load.text(numbered("CustomLabel", i), s.CustomLabel[i]);
    }
    for (int i = 1; i <= 20; ++i) {
        load.text(numbered("HotkeyCaption", i), s.HotkeyCaption[i]);
    }
    load.integerText(QStringLiteral("DriverCodeLength"), s.DriverCodeLength,
                     SettingRanges::DriverCodeLength);
    load.boolean(QStringLiteral("DontPrompttoCreateNewVehicle"), s.DontPrompttoCreateNewVehicle);
    load.integerText(QStringLiteral("LineFeedBetweenTickets"), s.LineFeedBetweenTickets,
                     SettingRanges::LineFeedBetweenTickets);
    load.integerText(QStringLiteral("TicketType"), s.TicketType, SettingRanges::TicketType);
    load.boolean(QStringLiteral("PasswordEnabled"), s.PasswordEnabled);
    load.boolean(QStringLiteral("OperatorSignIn"), s.OperatorSignIn);
    load.text(QStringLiteral("PricingMode"), s.PricingMode);
    load.text(QStringLiteral("PricePerTicket"), s.PricePerTicket);
    load.text(QStringLiteral("CurrentPrinterName"), s.CurrentPrinterName);
    load.boolean(QStringLiteral("StockLevelControl"), s.StockLevelControl);
    for (int i = 1; i <= 8; ++i) {
        // Vessel names carry the number in the middle, as in Vessel3Product, so arg is used here
        // instead of numbered.
        load.text(QStringLiteral("Vessel%1Product").arg(i), s.VesselProduct[i]);
    }
    for (int i = 1; i <= 8; ++i) {
        load.text(QStringLiteral("Vessel%1Capacity").arg(i), s.VesselCapacity[i]);
    }
    load.text(QStringLiteral("CurrencySymbol"), s.CurrencySymbol);
    load.text(QStringLiteral("OwnerName"), s.OwnerName);
    load.text(QStringLiteral("OwnerInfo1"), s.OwnerInfo1);
    load.text(QStringLiteral("OwnerInfo2"), s.OwnerInfo2);
    load.text(QStringLiteral("WeighbridgeNo"), s.WeighbridgeNo);
    load.text(QStringLiteral("ABN"), s.ABN);
    load.integer(QStringLiteral("PrinterFontsize"), s.PrinterFontsize,
                 SettingRanges::PrinterFontsize);
    load.text(QStringLiteral("Units"), s.Units);
    for (int i = 1; i <= 5; ++i) {
        load.text(numbered("FooterMessage", i), s.FooterMessage[i]);
    }
    load.text(QStringLiteral("CameraSnapshotURL1"), s.CameraSnapshotURL1);
    load.text(QStringLiteral("CameraSnapshotURL2"), s.CameraSnapshotURL2);
    load.integer(QStringLiteral("PictureKeepDays"), s.PictureKeepDays,
                 SettingRanges::PictureKeepDays);

    // Unlike the fields above, database values that are missing or unusable are written back, so
    // the store ends up holding a usable connection setting.
    load.database(QStringLiteral("SQLDatabaseName"), QStringLiteral("SQLDatabaseName"),
                  s.SQLDatabaseName, store);
    load.database(QStringLiteral("SQLUserName"), QStringLiteral("SQLUserName"), s.SQLUserName,
                  store);
    // An empty password stays empty: libpq then looks in ~/.pgpass.
    load.database(QStringLiteral("SQLPassword"), QStringLiteral("SQLPassword"), s.SQLPassword,
                  store, true, true);
    load.database(QStringLiteral("SQLConnection"), QStringLiteral("SQLConnection"), s.SQLConnection,
                  store);
    load.database(QStringLiteral("SQLPort"), QStringLiteral("SQLport"), s.SQLPort, store);

    // Secrets with defaults in the record; a site may override them, they are never written back.
    const auto keepUnlessEmpty = [&](const QString& name, QString& field) {
        const auto value = store.readText(SettingsKey, name);
        if (value && !value->isEmpty()) {
            field = *value;
        }
    };
    keepUnlessEmpty(QStringLiteral("SQLFallbackPassword1"), s.SQLFallbackPassword1);
    keepUnlessEmpty(QStringLiteral("SQLFallbackPassword2"), s.SQLFallbackPassword2);
    keepUnlessEmpty(QStringLiteral("SQLFamilyPassword"), s.SQLFamilyPassword);
    // The SSL mode is read into a copy so an unrecognised value can be refused with a warning,
    // leaving the record's default in place.
    QString sslMode = s.SQLSSLMode;
    keepUnlessEmpty(QStringLiteral("SQLSSLMode"), sslMode);
    if (IsSslMode(sslMode)) {
        s.SQLSSLMode = sslMode;
    } else {
        qWarning().noquote()
            << QStringLiteral("The setting SQLSSLMode \"%1\" is none of disable, allow, prefer, "
                              "require, verify-ca, verify-full; \"%2\" is used instead.")
                   .arg(sslMode, s.SQLSSLMode);
    }

    LoadSettingsResult result;
    result.settings = s;
    result.outOfRange = load.outOfRange();
    // A failed commit does not undo the load; the record is still returned, with writeFailed set.
    result.writeFailed = !store.commit();
    return result;
}

} // namespace kv
