/*
 * Reads the five description and price column pairs of one Items row and keeps both the stored
 * price text and its parsed Decimal. The price window can then caption each button and explain why
 * one cannot be sold. caption and refusal look at the same three fields in the same order:
 * description, stored text, parsed price.
 */
#include "price_choice.h"

#include "db/database.h"
#include "db/quote_identifier.h"
#include "db/sql_query.h"

namespace kv {

QString PriceChoice::caption(int index) const
{
    // std::array::at throws std::out_of_range for an index outside 0..4.
    const QString& text = description.at(index);
    if (text.isEmpty()) {
        return {};
    }
    if (!price.at(index)) {
        return text + QStringLiteral("  (no valid price)");
    }
    return text + QStringLiteral("  $") + price.at(index)->format(2);
}

QString PriceChoice::refusal(int index) const
{
    if (description.at(index).isEmpty()) {
        // The message counts from 1, so index 0 reads as "price 1".
        return QStringLiteral("%1 has no price %2.").arg(item).arg(index + 1);
    }
    // A blank stored price gets its own message, apart from one that fails to parse, because the
    // user must do something different for each.
    if (storedPrice.at(index).trimmed().isEmpty()) {
        return QStringLiteral("%1 - %2 has no price; enter one in the items.")
            .arg(item, description.at(index));
    }
    if (!price.at(index)) {
        return QStringLiteral("The price \"%1\" of %2 - %3 is not a number; correct it in the "
                              "items (a point before the cents, as in 1.50).")
            .arg(storedPrice.at(index), item, description.at(index));
    }
    return {};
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
    // Table and column names are quoted identifiers, and "Price 1 Desc" and the like contain
    // spaces; only the item name is bound. When several rows share the name, the lowest serial
    // wins.
    query.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY serial LIMIT 1")
                     .arg(columns.join(QLatin1Char(',')), QuoteIdentifier(QStringLiteral("Items")),
                          QuoteIdentifier(QStringLiteral("Name"))),
                 {item});
    query.open();
    if (query.isEmpty()) {
        // With no row every description stays empty, so every caption is empty and every refusal
        // says "has no price n".
        return choice;
    }
    for (int n = 1; n <= PriceChoice::Count; ++n) {
        choice.description[n - 1] = query.text(QStringLiteral("Price %1 Desc").arg(n));
        // A stored price that is not a number is not sold at 0: its button refuses it.
        choice.storedPrice[n - 1] = query.text(QStringLiteral("Price %1 Price").arg(n));
        choice.price[n - 1] = Decimal::parseAmount(choice.storedPrice[n - 1]);
    }
    return choice;
}

} // namespace kv
