/*
 * Checks and stores the settings window's edits. SaveSettingsEdits first puts defaults into blank
 * receipt font size and receipt scale boxes in edits. It then runs every NumberBoxes entry through
 * refusal and stops at the first text that fails. Only after that does it write each key through
 * Writer, which puts a value into the store and into the matching field of a copy of the record in
 * one step. The caller's record and PrinterIndex change only after store.commit succeeds, so a
 * failed commit leaves both as they were.
 */
#include "settings_saver.h"

#include "config/camera_address.h"
#include "config/setting_ranges.h"
#include "config/settings.h"
#include "config/settings_store.h"
#include "core/text_helpers.h"
#include "reports/printer_index.h"
#include "settings_edits.h"

namespace kv {

namespace {

// One number box to check before anything is written. objectName goes back to the window as
// SaveOutcome.field so it can focus the box, and caption and tab name the box in the message. text
// points at the SettingsEdits member that holds the typed text, and whole picks IntegerFromText
// over NumberFromText.
struct NumberBox
{
    const char* objectName;
    const char* caption;
    const char* tab;
    QString SettingsEdits::*text;
    bool whole;
    SettingRange range;
    bool required = true; // a text that is no number is refused, else skipped
};

// In the order their keys are written, so the first bad one is named.
const NumberBox NumberBoxes[] = {
    {"ebPrinterHorizontalScale", "Horizontal Scale", "General",
     &SettingsEdits::PrinterHorizontalScale, false, SettingRanges::PrinterHorizontalScale, false},
    {"ebLineFeedBetweenTickets", "LineFeedBetweenTickets", "General",
     &SettingsEdits::LineFeedBetweenTickets, true, SettingRanges::LineFeedBetweenTickets},
    {"ebDriverCodeLength", "Driver Code Length", "Driver Station", &SettingsEdits::DriverCodeLength,
     true, SettingRanges::DriverCodeLength},
    {"ebPrinterFontSize", "Font Size", "General", &SettingsEdits::PrinterFontsize, true,
     SettingRanges::PrinterFontsize},
    {"ebFontSize", "Font Size", "Receipt", &SettingsEdits::RecieptFontSize, true,
     SettingRanges::RecieptFontSize},
    {"ebReceiptHorizontalScale", "Horizontal Scale", "Receipt",
     &SettingsEdits::ReceiptHorizontalScale, false, SettingRanges::ReceiptHorizontalScale},
    {"ebReceiptVerticalScale", "Vertical Scale", "Receipt", &SettingsEdits::ReceiptVerticalScale,
     false, SettingRanges::ReceiptVerticalScale},
    {"ebCrossingThreshold", "Crossing Threshold", "Scales", &SettingsEdits::CrossingThreshold,
     false, SettingRanges::CrossingThreshold},
    {"ebPictureKeepDays", "Keep Pictures (days)", "Scales", &SettingsEdits::PictureKeepDays, true,
     SettingRanges::PictureKeepDays},
};

// Why the box's text cannot be saved; nothing when it can.
std::optional<QString> refusal(const NumberBox& box, const QString& text)
{
    // Whole boxes parse with IntegerFromText and widen the int into value; other boxes use
    // NumberFromText. So value stays empty exactly when the chosen parser returns nothing.
    std::optional<double> value;
    if (!box.whole) {
        value = NumberFromText(text);
    } else if (const std::optional<int> whole = IntegerFromText(text)) {
        value = *whole;
    }
    const QString kind = box.whole ? QStringLiteral("a whole number") : QStringLiteral("a number");
    // A box that is not required and does not parse is passed over without a range check. Only
    // ebPrinterHorizontalScale is marked so, and SaveSettingsEdits then keeps its old value.
    if (!value) {
        if (!box.required) {
            return std::nullopt;
        }
        return QStringLiteral("\"%1\" on the \"%2\" tab must be %3; \"%4\" is not.")
            .arg(QLatin1String(box.caption), QLatin1String(box.tab), kind, text);
    }
    // The range is checked on the parsed value, so a box that is not required but does parse is
    // still refused when out of range. The 'g' format with 12 digits prints bounds without
    // trailing zeros: with a range of 1 to 100 and the text "250", the message ends "must be a
    // whole number from 1 to 100; "250" is not."
    if (!box.range.contains(*value)) {
        return QStringLiteral("\"%1\" on the \"%2\" tab must be %3 from %4 to %5; \"%6\" is not.")
            .arg(QLatin1String(box.caption), QLatin1String(box.tab), kind,
                 QString::number(box.range.lowest, 'g', 12),
                 QString::number(box.range.highest, 'g', 12), text);
    }
    return std::nullopt;
}

// Pairs each store write with the same assignment into the pending record copy, so for every
// setting written through it the key on file and the field in next get the same value. It holds a
// reference to the store, which must outlive it.
class Writer
{
public:
    Writer(SettingsStore& store) : m_store(store) {}

    void text(const QString& name, const QString& value, QString& field)
    {
        m_store.writeText(SettingsKey, name, value);
        field = value;
    }
    void flag(const QString& name, bool value, bool& field)
    {
        m_store.writeBoolean(SettingsKey, name, value);
        field = value;
    }
    // A radio group: nothing is written when no button is checked.
    void choice(const QString& name, const std::optional<QString>& value, QString& field)
    {
        // A nullopt leaves both the stored key and the field in next at their old values.
        if (value) {
            text(name, *value, field);
        }
    }
    SettingsStore& store() { return m_store; }

private:
    SettingsStore& m_store;
};

// Builds a key from a stem and an unpadded number: "CustomLabel" and 3 give "CustomLabel3", and
// "FooterLine" and 0 give "FooterLine0".
QString numbered(const char* stem, int n)
{
    return QLatin1String(stem) + QString::number(n);
}

} // namespace

SaveOutcome SaveSettingsEdits(SettingsEdits& edits, SettingsStore& store, SettingsRecord& record)
{
    // These defaults go into edits itself, before any check, so the window can show them after the
    // call and the checks below see "10" and "1" instead of a blank box.
    if (edits.RecieptFontSize.isEmpty()) {
        edits.RecieptFontSize = QStringLiteral("10");
    }
    for (QString* scale : {&edits.ReceiptHorizontalScale, &edits.ReceiptVerticalScale}) {
        if (scale->isEmpty()) {
            *scale = QStringLiteral("1");
        }
    }
    // Every box is checked before the first write, so a refusal returns with nothing written and
    // record unchanged. The message gains a line telling the operator that nothing was saved.
    for (const NumberBox& box : NumberBoxes) {
        if (const std::optional<QString> why = refusal(box, edits.*box.text)) {
            SaveOutcome outcome;
            outcome.status = SaveOutcome::Status::InvalidNumber;
            outcome.field = QLatin1String(box.objectName);
            outcome.message = *why + QStringLiteral("\nNothing was saved.");
            return outcome;
        }
    }

    // Values are gathered into this copy. record itself is assigned only after the commit at the
    // end succeeds.
    SettingsRecord next = record;
    store.createKey(SettingsKey);
    Writer write(store);

    // This is the only box allowed to hold text that is not a number. When it does not parse,
    // neither the key nor next changes, so the previous scale stays. It is written as a float,
    // while the receipt scales further down are written as the typed text.
    if (const auto scale = NumberFromText(edits.PrinterHorizontalScale)) {
        store.writeFloat(SettingsKey, QStringLiteral("PrinterHorizontalScale"), *scale);
        next.PrinterHorizontalScale = *scale;
    }
    // The edits arrays are indexed from 1 here, to match the key numbers CustomLabel1 to
    // CustomLabel6 and HotkeyCaption1 to HotkeyCaption20.
    for (int i = 1; i <= 6; ++i) {
        write.text(numbered("CustomLabel", i), edits.CustomLabel[i], next.CustomLabel[i]);
    }
    for (int i = 1; i <= 20; ++i) {
        write.text(numbered("HotkeyCaption", i), edits.HotkeyCaption[i], next.HotkeyCaption[i]);
    }
    // A radio group with no button checked gives nullopt and leaves its key untouched. Otherwise
    // the chosen button's value is stored, such as "1" or "NONE" for a port, or "9600" for a baud
    // rate.
    write.choice(QStringLiteral("ScalePort1"), edits.ScalePort[1], next.ScalePort1);
    write.choice(QStringLiteral("ScalePort2"), edits.ScalePort[2], next.ScalePort2);
    write.choice(QStringLiteral("ScaleBaudRate1"), edits.ScaleBaudRate[1], next.ScaleBaudRate1);
    write.choice(QStringLiteral("ScaleBaudRate2"), edits.ScaleBaudRate[2], next.ScaleBaudRate2);
    write.choice(QStringLiteral("ScannerPort"), edits.ScannerPort, next.ScannerPort);
    write.choice(QStringLiteral("ScannerBaudRate"), edits.ScannerBaudRate, next.ScannerBaudRate);
    write.text(QStringLiteral("CurrentPrinterName"), edits.CurrentPrinterName,
               next.CurrentPrinterName);
    write.text(QStringLiteral("DriverPrinterName"), edits.DriverPrinterName,
               next.DriverPrinterName);
    write.text(QStringLiteral("ScaleMakeModel1"), edits.ScaleMakeModel[1], next.ScaleMakeModel1);
    write.text(QStringLiteral("ScaleMakeModel2"), edits.ScaleMakeModel[2], next.ScaleMakeModel2);

    // Written under this spelling; the loader's name differs only in case.
    store.writeText(SettingsKey, QStringLiteral("LinefeedBetweentickets"),
                    edits.LineFeedBetweenTickets);
    // The dereference relies on refusal having accepted this box as a whole number within its
    // range. The key holds the typed text while next holds the parsed int.
    next.LineFeedBetweenTickets = *IntegerFromText(edits.LineFeedBetweenTickets);

    write.flag(QStringLiteral("DontPrompttoCreateNewVehicle"), edits.DontPrompttoCreateNewVehicle,
               next.DontPrompttoCreateNewVehicle);
    write.flag(QStringLiteral("StockLevelControl"), edits.StockLevelControl,
               next.StockLevelControl);

    store.writeText(SettingsKey, QStringLiteral("DriverCodeLength"), edits.DriverCodeLength);
    // As with the line feed count: the typed text goes on file and the parsed int into next, both
    // accepted earlier by refusal.
    next.DriverCodeLength = *IntegerFromText(edits.DriverCodeLength);

    for (int i = 1; i <= 8; ++i) {
        write.text(QStringLiteral("Vessel%1Product").arg(i), edits.VesselProduct[i],
                   next.VesselProduct[i]);
    }
    for (int i = 1; i <= 8; ++i) {
        write.text(QStringLiteral("Vessel%1Capacity").arg(i), edits.VesselCapacity[i],
                   next.VesselCapacity[i]);
    }

    // A nullopt (no ticket button checked) leaves the key alone. Otherwise the value's text is
    // stored and toInt gives next its number; for example "2" gives 2.
    if (edits.TicketType) {
        store.writeText(SettingsKey, QStringLiteral("TicketType"), *edits.TicketType);
        next.TicketType = edits.TicketType->toInt();
    }

    // There are three outcomes. Price per tonne forces PricePerTicket to "0.00". Price per ticket
    // stores the typed price as it stands. Any other chosen value, such as the empty value of the
    // no-pricing button, stores an empty PricingMode and leaves PricePerTicket as it was. With
    // nothing chosen, neither key is written.
    if (edits.PricingMode == QLatin1String("PricePerTonne")) {
        write.text(QStringLiteral("PricingMode"), QStringLiteral("PricePerTonne"),
                   next.PricingMode);
        write.text(QStringLiteral("PricePerTicket"), QStringLiteral("0.00"), next.PricePerTicket);
    } else if (edits.PricingMode == QLatin1String("PricePerTicket")) {
        write.text(QStringLiteral("PricingMode"), QStringLiteral("PricePerTicket"),
                   next.PricingMode);
        write.text(QStringLiteral("PricePerTicket"), edits.PricePerTicket, next.PricePerTicket);
    } else if (edits.PricingMode) {
        write.text(QStringLiteral("PricingMode"), QString(), next.PricingMode);
    }

    // value_or rewrites the current value when no button is chosen, so unlike the port groups,
    // these two keys are written on every save.
    write.text(QStringLiteral("CurrencySymbol"), edits.CurrencySymbol.value_or(next.CurrencySymbol),
               next.CurrencySymbol);
    write.text(QStringLiteral("Units"), edits.Units.value_or(next.Units), next.Units);

    write.text(QStringLiteral("OwnerName"), edits.OwnerName, next.OwnerName);
    write.text(QStringLiteral("OwnerInfo1"), edits.OwnerInfo1, next.OwnerInfo1);
    write.text(QStringLiteral("OwnerInfo2"), edits.OwnerInfo2, next.OwnerInfo2);
    write.text(QStringLiteral("WeighbridgeNo"), edits.WeighbridgeNo, next.WeighbridgeNo);
    // The company number box is stored under the key ABN and the record field of the same name.
    write.text(QStringLiteral("ABN"), edits.CompanyNo, next.ABN);

    // Stored with writeInteger from the parsed value, unlike LineFeedBetweenTickets and
    // DriverCodeLength, which keep the typed text on file.
    next.PrinterFontsize = *IntegerFromText(edits.PrinterFontsize);
    store.writeInteger(SettingsKey, QStringLiteral("PrinterFontsize"), next.PrinterFontsize);

    for (int i = 1; i <= 5; ++i) {
        write.text(numbered("FooterMessage", i), MemoLine(edits.FooterMessages, i),
                   next.FooterMessage[i]);
    }

    write.flag(QStringLiteral("PasswordEnabled"), edits.PasswordEnabled, next.PasswordEnabled);
    write.flag(QStringLiteral("OperatorSignIn"), edits.OperatorSignIn, next.OperatorSignIn);
    write.text(QStringLiteral("CustomerName"), edits.CustomerName, next.CustomerName);
    write.flag(QStringLiteral("PrintTaxInvoiceOnReceipt"), edits.PrintTaxInvoiceOnReceipt,
               next.PrintTaxInvoiceOnReceipt);

    for (int i = 0; i < 20; ++i) {
        write.text(numbered("FooterLine", i), MemoLine(edits.FooterLines, i + 1),
                   next.FooterLine[i]);
    }
    for (int i = 0; i < 20; ++i) {
        write.text(numbered("HeaderLine", i), MemoLine(edits.HeaderLines, i + 1),
                   next.HeaderLine[i]);
    }

    write.flag(QStringLiteral("AutomaticRecieptPrint"), edits.AutomaticRecieptPrint,
               next.AutomaticRecieptPrint);
    write.text(QStringLiteral("ReceiptPrinterName"), edits.ReceiptPrinterName,
               next.ReceiptPrinterName);

    // Cannot be empty here: a blank box became "10" at the top, and refusal then accepted it as a
    // whole number in range.
    next.RecieptFontSize = *IntegerFromText(edits.RecieptFontSize);
    store.writeInteger(SettingsKey, QStringLiteral("RecieptFontSize"), next.RecieptFontSize);

    // The two receipt scales and the crossing threshold go to the store as typed text and into
    // next as the parsed double, each one already accepted by refusal.
    store.writeText(SettingsKey, QStringLiteral("ReceiptHorizontalScale"),
                    edits.ReceiptHorizontalScale);
    next.ReceiptHorizontalScale = *NumberFromText(edits.ReceiptHorizontalScale);
    store.writeText(SettingsKey, QStringLiteral("ReceiptVerticalScale"),
                    edits.ReceiptVerticalScale);
    next.ReceiptVerticalScale = *NumberFromText(edits.ReceiptVerticalScale);
    store.writeText(SettingsKey, QStringLiteral("CrossingThreshold"), edits.CrossingThreshold);
    next.CrossingThreshold = *NumberFromText(edits.CrossingThreshold);

    // The receipt number passes through PadLeft with '0' and 10 before it is stored. next receives
    // the padded text, not what was typed.
    write.text(QStringLiteral("CurrentReceiptNo"),
               PadLeft(edits.CurrentReceiptNo, QLatin1Char('0'), 10), next.CurrentReceiptNo);

    write.text(QStringLiteral("ReceiptPrinterFont"), edits.ReceiptPrinterFont,
               next.ReceiptPrinterFont);
    write.text(QStringLiteral("DrawerPort"), edits.DrawerPort, next.DrawerPort);
    write.flag(QStringLiteral("DirectDrawerConnection"), edits.DirectDrawerConnection,
               next.DirectDrawerConnection);
    write.text(QStringLiteral("DrawerOpenSequence"), edits.DrawerOpenSequence,
               next.DrawerOpenSequence);

    // CameraAddressToStore gets the typed address, the typed password and the address currently
    // held in record. record is still unchanged here, since it is replaced only after the commit.
    write.text(QStringLiteral("CameraSnapshotURL1"),
               CameraAddressToStore(edits.CameraSnapshotURL[1], edits.CameraPassword[1],
                                    record.CameraSnapshotURL1),
               next.CameraSnapshotURL1);
    write.text(QStringLiteral("CameraSnapshotURL2"),
               CameraAddressToStore(edits.CameraSnapshotURL[2], edits.CameraPassword[2],
                                    record.CameraSnapshotURL2),
               next.CameraSnapshotURL2);
    // The last key written; its day count was accepted by refusal.
    next.PictureKeepDays = *IntegerFromText(edits.PictureKeepDays);
    store.writeInteger(SettingsKey, QStringLiteral("PictureKeepDays"), next.PictureKeepDays);

    // A failed commit returns StoreFailed with the store's own text and an empty field, so the
    // window shows the message without moving focus. next is dropped and record stays as it was.
    if (!store.commit()) {
        SaveOutcome outcome;
        outcome.status = SaveOutcome::Status::StoreFailed;
        outcome.message = store.writeFailureText();
        return outcome;
    }
    // Replaces record in one assignment, then recomputes the global PrinterIndex from the saved
    // CurrentPrinterName so the two agree. A default SaveOutcome has status Saved.
    record = next;
    PrinterIndex = PrinterIndexOf(record.CurrentPrinterName);
    return {};
}

} // namespace kv
