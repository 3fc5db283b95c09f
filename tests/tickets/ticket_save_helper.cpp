// Another workstation for the numbering test: saves "New Ticket"s into the
// test database given on the command line, each proposing the number the
// ticket window would show.
//   ticket_save_helper <database> <count>
#include "db/database.h"
#include "support/db_fixture.h"
#include "ticket_fixture.h"
#include "tickets/ticket_store.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QString problem;
    const std::optional<kvtest::TestServer> server = kvtest::TestServer::fromEnvironment(&problem);
    if (arguments.size() != 3 || !server) {
        std::fprintf(stderr, "usage: ticket_save_helper <database> <count> %s\n",
                     problem.toLocal8Bit().constData());
        return 2;
    }
    try {
        kv::Database db(QStringLiteral("helper"));
        db.open(server->parameters(arguments.at(1)));
        kv::TicketStore store(db);
        const int count = arguments.at(2).toInt();
        for (int i = 0; i < count; ++i) {
            kv::TicketForm form = kvtest::SampleForm();
            form.ticketNo = store.nextTicketNo().value_or(QString());
            store.save(form, false, [](const kv::TicketPrintout&) {});
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
