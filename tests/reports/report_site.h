#pragma once

#include "reports/report_document.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kv {
class Database;
class TfmReportForm;
} // namespace kv

namespace kvtest {

// A ticket row as the ticket window leaves it; only the columns the reports read.
struct TicketRow
{
    QString ticketNo;
    QString date;
    QString time;
    QString rego;
    QString client;
    QString goods;
    QString firstWgt;
    QString secondWgt;
    QString net;
    QString direction;
    QString priceToPay;
    QString status = QStringLiteral("C");
    QString custom1;
    QString custom2;
};

void InsertTicket(kv::Database& db, const TicketRow& ticket);
void InsertName(kv::Database& db, const QString& table, const QString& column, const QString& name);
// An item with its price descriptions (at most five).
void InsertItem(kv::Database& db, const QString& name, const QStringList& descriptions);
void InsertSale(kv::Database& db, const QString& date, const QString& time, const QString& item,
                const QString& price, const QString& tax, const QString& payType,
                const QString& priceType);

// A small site for December 2026: products Gravel, Mulch, Sand, Topsoil;
// clients "Acme Haulage" and "Bell Civil"; trucks ABC123, EMPTY1, XYZ789;
// an "O" ticket, an open ticket, a ticket without weights, a product whose
// total stays at 0 with a value, one ticket outside the month; items Coffee,
// Pie twice (same name, other prices) and Tea, sold by every kind of payment.
void FillSmallSite(kv::Database& db);

// The rows of a report as readable text: a line as itself, a row of columns
// as "position:text" for each non-empty text, separated by " | ".
QStringList DocumentLines(const kv::ReportDocument& document);

// Settings for the reports of the small site: Kg, three custom captions, print size 10,
// and the Australian short date (d/MM/yy) in titles.
void UseSiteSettings();

// Crossings of one day on scale 1 of "bridge-pc", one of each state as of
// CrossingsNow(day): weighed (ticket 000201), unweighed, interrupted and
// unweighed, interrupted and weighed (000202 and 000203), waiting for its
// ticket, still on the scale; and a weighed one on the next day.
void FillCrossings(kv::Database& db, const QDate& day);
// Noon of the day, the moment the fixture's states hold for.
QDateTime CrossingsNow(const QDate& day);

// The report window's texts, one entry per line from the top, texts left to
// right joined by " | ".
QStringList ScreenLines(const kv::TfmReportForm& form);

} // namespace kvtest
