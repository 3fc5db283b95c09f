#include "ticket_rules.h"

#include "config/settings.h"
#include "core/errors.h"
#include "core/text_helpers.h"
#include "ticket_form.h"

#include <QLocale>

namespace kv {

double NumberFromBox(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale::system().toDouble(trimmed, &ok);
    if (!ok) {
        value = QLocale::c().toDouble(trimmed, &ok);
    }
    if (!ok) {
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
    return value;
}

QString FormatNumber(const QString& format, double value)
{
    return QString::asprintf(format.toLatin1().constData(), value);
}

QString NetText(const QString& gross, const QString& tare, const QString& weightFormat)
{
    if (gross.isEmpty() || tare.isEmpty()) {
        return {};
    }
    return FormatNumber(weightFormat, NumberFromBox(gross) - NumberFromBox(tare));
}

QString PriceText(const QString& currencySymbol, const QString& net, const QString& pricePerUnit)
{
    return currencySymbol +
           FormatNumber(QStringLiteral(" %0.2f"), NumberFromBox(net) * NumberFromBox(pricePerUnit));
}

QString AcceptProblem(const TicketForm& form, bool liveToTare, bool directionChosen,
                      const SettingsRecord& settings)
{
    if (form.gross.isEmpty() || form.tare.isEmpty()) {
        return QStringLiteral("Gross or Tare Weight not Registered");
    }
    if (NumberFromBox(form.gross) <= 0 || (liveToTare && NumberFromBox(form.tare) <= 0)) {
        return QStringLiteral("No Weight on Scale");
    }
    if (form.priceBox.isEmpty() && settings.PricingMode == QLatin1String("PricePerTonne")) {
        return QStringLiteral("No Product Selected or No Price To Pay");
    }
    if (settings.StockLevelControl && !directionChosen) {
        return QStringLiteral("Direction In OR Out must be selected");
    }
    return {};
}

QString LiveWeightProblem(bool manualWeighing, bool weightConfirmed)
{
    if (manualWeighing || weightConfirmed) {
        return {};
    }
    return QStringLiteral("Scale not answering: no weight received for 3 seconds.\n"
                          "Check the scale and its cable, or tick Manual Weighing.");
}

} // namespace kv
