#include "price_choice.h"

#include "db/database.h"
#include "db/quote_identifier.h"
#include "db/sql_query.h"

namespace kv {

QString PriceChoice::caption(int index) const
{
    const QString& text = description.at(index);
    if (text.isEmpty()) {
        return {};
    }
    return text + QStringLiteral("  $") + price.at(index).toText();
}

PriceChoice ReadPriceChoice(Database& database, const QString& item)
{
    PriceChoice choice;
    choice.item = item;
    SqlQuery query(database.connectionName(), QStringLiteral("qrItemPrices"));
    QStringList columns;
    for (int n = 1; n <= PriceChoice::Count; ++n) {
        columns << QuoteIdentifier(QStringLiteral("Price %1 Desc").arg(n))
                << QuoteIdentifier(QStringLiteral("Price %1 Price").arg(n));
    }
    query.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY serial LIMIT 1")
                     .arg(columns.join(QLatin1Char(',')), QuoteIdentifier(QStringLiteral("Items")),
                          QuoteIdentifier(QStringLiteral("Name"))),
                 {item});
    query.open();
    if (query.isEmpty()) {
        return choice;
    }
    for (int n = 1; n <= PriceChoice::Count; ++n) {
        choice.description[n - 1] = query.text(QStringLiteral("Price %1 Desc").arg(n));
        // A stored price that is not a number is offered at 0.
        choice.price[n - 1] =
            Money::fromText(query.text(QStringLiteral("Price %1 Price").arg(n))).value_or(Money());
    }
    return choice;
}

} // namespace kv
