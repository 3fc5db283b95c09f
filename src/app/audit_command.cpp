/*
 * Runs the audit trail's command-line check without a window. RunAuditCommand opens a database
 * session from the program name and the connection arguments only. It then either prints the
 * chain's last hash or verifies the whole chain, and with --head also checks that an earlier
 * printed hash is still present. verify reads the argument after --head unchecked, so the
 * arguments must first have been accepted by AuditArgumentsProblem. Every failure, including no
 * connection or a read error, ends with ExitAuditBroken so a scheduler notices it.
 */
#include "audit_command.h"

#include "command_line_session.h"
#include "core/errors.h"
#include "db/audit_chain.h"
#include "db/database.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>

namespace kv {

namespace {

// Any argument with IP anywhere in it counts as a connection argument: it is passed to the session
// and skipped by the argument check.
bool isServerArgument(const QString& argument)
{
    return argument.contains(QLatin1String("IP"));
}

bool isHash(const QString& text)
{
    // Only lowercase digits and exactly 64 of them match, so a hash written in capitals is
    // refused.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}

int verify(Database& database, const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const qsizetype at = arguments.indexOf(QLatin1String("--head"));
    const std::optional<QByteArray> head =
        at < 0 ? std::nullopt : std::optional<QByteArray>(arguments.at(at + 1).toLatin1());
    const AuditVerification verified = VerifyAuditChain(database, head);
    if (!verified.intact) {
        err << "The audit chain does not hold at event " << verified.brokenAt << ": "
            << verified.problem << ".\n";
        return ExitAuditBroken;
    }
    // An empty chain has no last hash, so the word none is printed in its place.
    const QString last =
        verified.events == 0 ? QStringLiteral("none") : QString::fromLatin1(verified.lastHash);
    out << verified.events << " events, chain intact, last hash " << last << '\n';
    // The count and last hash are already printed, so a missing head still shows them on standard
    // output while the status says broken.
    if (head && !verified.headFound) {
        err << "The hash " << *head << " is not in the chain: events after it were removed or "
            << "the chain was written anew.\n";
        return ExitAuditBroken;
    }
    return 0;
}

} // namespace

QString AuditArgumentsProblem(const QStringList& arguments)
{
    const bool verifying = arguments.contains(QLatin1String("--verify-audit"));
    const bool head = arguments.contains(QLatin1String("--audit-head"));
    if (verifying && head) {
        return QStringLiteral("Give --verify-audit or --audit-head, not both.");
    }
    // Starts at 1 because index 0 is the program itself; --head is accepted only together with
    // --verify-audit, and otherwise falls through to Unknown option.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--verify-audit") ||
            argument == QLatin1String("--audit-head") || isServerArgument(argument)) {
            continue;
        }
        if (argument == QLatin1String("--head") && verifying) {
            if (i + 1 >= arguments.size() || !isHash(arguments.at(i + 1))) {
                return QStringLiteral("--head needs the 64 hexadecimal digits of a hash that "
                                      "--audit-head printed.");
            }
            // Skips the hash just checked so it is not taken for an unexpected argument.
            ++i;
            continue;
        }
        // The first unrecognised argument ends the check; one starting with a dash is named an
        // option, anything else an argument.
        return argument.startsWith(QLatin1Char('-'))
                   ? QStringLiteral("Unknown option: %1").arg(argument)
                   : QStringLiteral("Unexpected argument: %1").arg(argument);
    }
    return {};
}

int RunAuditCommand(int& argc, char** argv)
{
    // No window and no display needed: a scheduler may run it.
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList connection;
    for (const QString& argument : arguments) {
        // The first argument, the program name, is kept because the list is still empty; after it
        // only connection arguments are added, so the session never sees the audit options.
        if (isServerArgument(argument) || connection.isEmpty()) {
            connection.append(argument);
        }
    }
    const std::unique_ptr<Database> database = OpenCommandLineSession(connection);
    if (!database) {
        err << "No connection to the database could be made; nothing was checked.\n";
        return ExitAuditBroken;
    }
    try {
        if (arguments.contains(QLatin1String("--audit-head"))) {
            out << AuditChainHead(*database) << '\n';
            return 0;
        }
        return verify(*database, arguments, out, err);
    } catch (const std::exception& error) {
        err << "The audit trail could not be read: " << ExceptionText(error) << '\n';
        return ExitAuditBroken;
    }
}

} // namespace kv
