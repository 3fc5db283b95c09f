/*
 * Helpers for report tests that fill a database with tickets, items, sales and crossings and
 * flatten report output into plain text lines. The Insert helpers each write one row through SQL
 * with bound values; FillSmallSite builds a fixed data set from them, and FillCrossings builds one
 * through CrossingStore. UseSiteSettings resets the global settings and default locale before a
 * test. DocumentLines and ScreenLines turn a ReportDocument and a TfmReportForm into string lists,
 * so expectations can be compared as text.
 */
#include "report_site.h"

#include "config/settings.h"
#include "db/crossing_store.h"
#include "db/database.h"
#include "reports/report_form.h"

#include <QLocale>
#include <map>

namespace kvtest {

void InsertTicket(kv::Database& db, const TicketRow& t)
{
    // CUSTOM3 is always stored as an empty string, not null.
    db.execute(
        QStringLiteral("INSERT INTO \"Tickets\" (\"TICKETNO\", \"DATE\", \"TIME\", \"REGO\", "
                       "\"CLIENTNAME\", \"GOODS\", \"FIRSTWGT\", \"SECONDWGT\", \"NET\", "
                       "\"DIRECTION\", \"PRICETOPAY\", \"STATUS\", \"CUSTOM1\", \"CUSTOM2\", "
                       "\"CUSTOM3\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {t.ticketNo, t.date, t.time, t.rego, t.client, t.goods, t.firstWgt, t.secondWgt, t.net,
         t.direction, t.priceToPay, t.status, t.custom1, t.custom2, QString::fromLatin1("")});
}

void InsertName(kv::Database& db, const QString& table, const QString& column, const QString& name)
{
    // Table and column names go into the SQL text through arg(), so they must be plain names
    // without quote characters; only the value is bound.
    db.execute(QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?)").arg(table, column), {name});
}

void InsertItem(kv::Database& db, const QString& name, const QStringList& descriptions)
{
    QVariantList values{name};
    for (int i = 0; i < 5; ++i) {
        // Missing descriptions are padded with empty strings so all five Price Desc columns get a
        // value: {"Small", "Large"} stores Small, Large and three empty ones.
        values << descriptions.value(i, QString::fromLatin1(""));
    }
    db.execute(QStringLiteral("INSERT INTO \"Items\" (\"Name\", \"Price 1 Desc\", \"Price 2 "
                              "Desc\", \"Price 3 Desc\", \"Price 4 Desc\", \"Price 5 Desc\") "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               values);
}

void InsertSale(kv::Database& db, const QString& date, const QString& time, const QString& item,
                const QString& price, const QString& tax, const QString& payType,
                const QString& priceType)
{
    // Every sale shares the receipt number "0000000001".
    db.execute(QStringLiteral("INSERT INTO \"Itemtransactions\" (\"Date\", \"Time\", \"Item\", "
                              "\"Price\", \"Tax\", \"Paytype\", \"Pricetype\", \"Receiptno\") "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {date, time, item, price, tax, payType, priceType, QStringLiteral("0000000001")});
}

void FillSmallSite(kv::Database& db)
{
    for (const char* product : {"Sand", "Gravel", "Topsoil", "Mulch"}) {
        InsertName(db, QStringLiteral("Products"), QStringLiteral("NAME"),
                   QString::fromLatin1(product));
    }
    for (const char* client : {"Bell Civil", "Acme Haulage"}) {
        InsertName(db, QStringLiteral("Clients"), QStringLiteral("NAME"),
                   QString::fromLatin1(client));
    }
    for (const char* truck : {"XYZ789", "ABC123", "EMPTY1"}) {
        InsertName(db, QStringLiteral("Trucks"), QStringLiteral("REGO"),
                   QString::fromLatin1(truck));
    }
    const QString acme = QStringLiteral("Acme Haulage");
    const QString bell = QStringLiteral("Bell Civil");
    // Inserted out of date order: the reports order by date.
    InsertTicket(db, {"000102", "20261202", "09:00:00", "XYZ789", acme, "Gravel", "7000", "10000",
                      "3000", "O", "30.00", "C", "PO2", "South"});
    InsertTicket(db, {"000101", "20261201", "08:15:30", "ABC123", acme, "Gravel", "8000", "20000",
                      "12000", "I", "120.00", "C", "PO1", "North"});
    // Ticket 000103 has status "I" and no second weight, net or price, unlike the others with "C";
    // 000104 has no weights at all but a price.
    InsertTicket(db, {"000103", "20261203", "10:00:00", "ABC123", bell, "Sand", "5000", "", "", "I",
                      "", "I"});
    InsertTicket(db, {"000104", "20261204", "11:00:00", "XYZ789", bell, "Sand", "", "", "", "I",
                      "15.00", "C"});
    // Equal weights give a net of 0, whereas 000102 gives 10000 - 7000 = 3000.
    InsertTicket(db, {"000105", "20261205", "12:00:00", "ABC123", acme, "Topsoil", "6000", "6000",
                      "0", "I", "25.00", "C"});
    // 000099 falls on the day before all the others.
    InsertTicket(db, {"000099", "20261130", "16:00:00", "ABC123", acme, "Gravel", "1000", "2000",
                      "1000", "I", "10.00", "C"});

    InsertItem(db, QStringLiteral("Coffee"), {QStringLiteral("Small"), QStringLiteral("Large")});
    InsertItem(db, QStringLiteral("Pie"), {QStringLiteral("Meat")});
    // "Pie" is inserted twice, as separate rows with descriptions Meat and Veg.
    InsertItem(db, QStringLiteral("Pie"), {QStringLiteral("Veg")});
    InsertItem(db, QStringLiteral("Tea"), {QStringLiteral("Cup")});
    const QString day = QStringLiteral("20261210");
    InsertSale(db, day, "08:00:00", "Coffee", "4.00", "0.36", "CASH", "Small");
    InsertSale(db, day, "08:05:00", "Coffee", "5.50", "0.50", "EFT", "Large");
    InsertSale(db, day, "08:10:00", "Coffee", "4.00", "0.36", "VISA", "Small");
    InsertSale(db, day, "09:00:00", "Pie", "6.60", "0.60", "ACCOUNT", "Veg");
    InsertSale(db, day, "09:10:00", "Pie", "7.70", "0.70", "MCARD", "Meat");
    // Price type "Cheese" matches neither of Pie's descriptions.
    InsertSale(db, day, "09:20:00", "Pie", "3.30", "0.30", "CHEQUE", "Cheese");
    // The Tea sale is on another day than all the other sales.
    InsertSale(db, QStringLiteral("20261111"), "09:20:00", "Tea", "2.20", "0.20", "CASH", "Cup");
}

QStringList DocumentLines(const kv::ReportDocument& document)
{
    QStringList lines;
    for (const kv::ReportRow& row : document.rows) {
        // Line rows give their text; other rows give "position:text" for each non-empty cell
        // joined by " | ", so texts {"A", "", "B"} at positions {0, 50, 90} become "0:A | 90:B".
        if (row.kind == kv::ReportRow::Kind::Line) {
            lines << row.text;
            continue;
        }
        QStringList cells;
        for (qsizetype k = 0; k < row.texts.size(); ++k) {
            if (!row.texts[k].isEmpty()) {
                cells << QStringLiteral("%1:%2")
                             .arg(row.positions[static_cast<std::size_t>(k)])
                             .arg(row.texts[k]);
            }
        }
        lines << cells.join(QStringLiteral(" | "));
    }
    return lines;
}

void UseSiteSettings()
{
    // Every setting is first reset to the record's defaults, so values set by an earlier test do
    // not carry over into the units, font size, labels and locale set next.
    kv::Settings = kv::SettingsRecord{};
    kv::Settings.Units = QStringLiteral("Kg");
    kv::Settings.PrinterFontsize = 10;
    kv::Settings.CustomLabel[1] = QStringLiteral("Order");
    kv::Settings.CustomLabel[2] = QStringLiteral("Site");
    kv::Settings.CustomLabel[3] = QStringLiteral("Note");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
}

QDateTime CrossingsNow(const QDate& day)
{
    return QDateTime(day, QTime(12, 0));
}

void FillCrossings(kv::Database& db, const QDate& day)
{
    kv::CrossingStore store(db);
    const QString bridge = QStringLiteral("bridge-pc");
    const auto at = [&](int hour, int minute, int second = 0) {
        return QDateTime(day, QTime(hour, minute, second));
    };
    // The crossings cover one linked to a ticket, one with no second value, two passing true, one
    // linked to two tickets, one begun but not ended, and one on the next day.
    const qint64 weighed = store.insertEnded(1, bridge, at(8, 0), at(8, 2), 32000, 31980, false);
    store.linkTicket(weighed, QStringLiteral("000201"), at(8, 1));
    store.insertEnded(1, bridge, at(9, 0), at(9, 1), 18500.5, std::nullopt, false);
    store.insertEnded(1, bridge, at(10, 0), at(10, 0, 30), 9000, 8990, true);
    const qint64 interrupted =
        store.insertEnded(1, bridge, at(11, 0), at(11, 3), 27000, 26990, true);
    store.linkTicket(interrupted, QStringLiteral("000202"), at(11, 2));
    store.linkTicket(interrupted, QStringLiteral("000203"), at(11, 3, 30));
    store.insertEnded(1, bridge, at(11, 58), at(11, 59, 30), 12000, 12000, false);
    // The open crossing begins at 11:59:50, ten seconds before the noon given by CrossingsNow.
    store.begin(1, bridge, at(11, 59, 50), 4000);
    const qint64 nextDay =
        store.insertEnded(1, bridge, QDateTime(day.addDays(1), QTime(7, 0)),
                          QDateTime(day.addDays(1), QTime(7, 1)), 30000, 30000, false);
    store.linkTicket(nextDay, QStringLiteral("000204"), QDateTime(day.addDays(1), QTime(7, 0, 30)));
}

QStringList ScreenLines(const kv::TfmReportForm& form)
{
    // std::map keeps both keys sorted, so lines come out top to bottom and each line's texts left
    // to right; labels at the same top and left overwrite each other, the higher number winning.
    std::map<int, std::map<int, QString>> rows;
    // Labels are numbered from 1 to labelCount inclusive.
    for (int n = 1; n <= form.labelCount(); ++n) {
        const kv::ReportLabel& label = form.label(n);
        rows[label.rect.top()][label.rect.left()] = label.text;
    }
    QStringList lines;
    for (const auto& [top, texts] : rows) {
        QStringList line;
        for (const auto& [left, text] : texts) {
            line << text;
        }
        lines << line.join(QStringLiteral(" | "));
    }
    return lines;
}

} // namespace kvtest
