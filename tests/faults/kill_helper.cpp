// The program's save paths, run as their own process so the crash test can
// kill them (KELVAMORAN_FAULT) and look at what the database kept.
//   kill_helper <database> <run> <operations>
// operations: one letter each, T a weighed ticket, C a cash payment, A an
// account payment. Before each operation it writes what it is about to store;
// only after the save returned does it write that it was stored, as the
// operator would only then be told.
#include "config/settings.h"
#include "config/settings_store.h"
#include "core/shared_state.h"
#include "db/database.h"
#include "sales/sale_payment.h"
#include "support/db_fixture.h"
#include "support/scripted_platform.h"
#include "tickets/ticket_columns.h"
#include "tickets/ticket_printout.h"
#include "tickets/ticket_store.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

void Say(const QString& line)
{
    // One write per line, so a kill never leaves half a line behind.
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

kv::TicketForm TicketFor(const QString& tag, int run, int operation)
{
    const int tare = 9000 + (run * 37 + operation * 11) % 4000;
    const int gross = tare + 1000 + (run * 53 + operation * 29) % 20000;
    kv::TicketForm form;
    form.dateBox = QStringLiteral("17/03/24");
    form.timeBox = QStringLiteral("10:%1:00").arg(operation % 60, 2, 10, QLatin1Char('0'));
    form.rego = QStringLiteral("K%1").arg(run);
    form.client = QStringLiteral("Acme Waste");
    form.account = QStringLiteral("AC01");
    form.goods = QStringLiteral("Clean Fill");
    form.pricePerUnit = QStringLiteral("2");
    form.gross = QString::number(gross);
    form.tare = QString::number(tare);
    form.net = QString::number(gross - tare);
    form.priceBox = QStringLiteral("$ %1.00").arg(2 * (gross - tare));
    form.custom.at(1) = QStringLiteral("DOCK 4");
    form.custom.at(2) = tag;
    form.truckDriver = QStringLiteral("Sam Hill");
    form.direction = operation % 4 == 0 ? QStringLiteral("I") : QStringLiteral("O");
    form.ticketMode = QStringLiteral("New Ticket");
    form.weighType = QStringLiteral("COMPLETE");
    return form;
}

void SaveTicket(kv::TicketStore& store, const QString& tag, int run, int operation)
{
    kv::TicketForm form = TicketFor(tag, run, operation);
    form.ticketNo = store.nextTicketNo().value_or(QString());
    QJsonObject columns;
    for (const auto& [column, value] : kv::TicketColumns(form, QString(), QString())) {
        if (column != QLatin1String("TICKETNO")) {
            columns.insert(column, value.toString());
        }
    }
    Say(QStringLiteral("TICKET-INTENT %1 %2")
            .arg(tag, QString::fromUtf8(QJsonDocument(columns).toJson(QJsonDocument::Compact))));
    const kv::SaveOutcome outcome = store.save(form, true, [](const kv::TicketPrintout& printout) {
        kv::PrintTicket(printout, kv::Settings, kv::WeightFormat, kv::StartDirectory);
    });
    Say(QStringLiteral("TICKET-STORED %1 %2").arg(tag, outcome.ticketNo));
}

void Pay(kv::Database& db, const QString& tag, bool account)
{
    kv::PaymentRequest request;
    request.paymentType = account ? QStringLiteral("ACCOUNT") : QStringLiteral("CASH");
    request.clientName = QStringLiteral("Acme Waste");
    request.invoice = kv::MakeSaleInvoice(
        {{QStringLiteral("Mulch ") + tag, QStringLiteral("Bag"), QStringLiteral("12.50")},
         {QStringLiteral("Sand ") + tag, QStringLiteral("Tonne"), QStringLiteral("40.00")}},
        QStringLiteral("52.50"));
    request.tendered = account ? QString() : QStringLiteral("60.00");
    request.change = account ? QString() : QStringLiteral("7.50");
    Say(QStringLiteral("PAY-INTENT %1 %2").arg(tag, request.paymentType));
    const QString receiptNo = kv::SalePayment(db, kv::Settings).pay(request);
    Say(QStringLiteral("PAID %1 %2").arg(tag, receiptNo));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QString problem;
    const std::optional<kvtest::TestServer> server = kvtest::TestServer::fromEnvironment(&problem);
    if (arguments.size() != 4 || !server) {
        std::fprintf(stderr, "usage: kill_helper <database> <run> <operations> %s\n",
                     problem.toLocal8Bit().constData());
        return 2;
    }
    // A message box would wait for a click that never comes; any message fails the run.
    const kvtest::ScopedPlatform presenter;
    try {
        // Started as the program starts: the receipt number comes from the settings.
        kv::Settings = kv::LoadSettings(*kv::OpenSettingsStore()).settings;
        kv::Database db(QStringLiteral("helper"));
        db.open(server->parameters(arguments.at(1)));
        kv::TicketStore store(db);
        const int run = arguments.at(2).toInt();
        const QString operations = arguments.at(3);
        for (int i = 0; i < operations.size(); ++i) {
            const QString tag = QStringLiteral("R%1-%2").arg(run).arg(i);
            if (operations.at(i) == QLatin1Char('T')) {
                SaveTicket(store, tag, run, i);
            } else {
                Pay(db, tag, operations.at(i) == QLatin1Char('A'));
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    if (!presenter->texts().isEmpty()) {
        std::fprintf(stderr, "%s\n",
                     presenter->texts().join(QLatin1Char('\n')).toLocal8Bit().constData());
        return 3;
    }
    return 0;
}
