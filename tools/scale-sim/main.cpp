// kelvamoran-scale-sim: emulates a scale indicator of one catalogue model on a
// pseudo-terminal (its path is printed on the first line of standard output)
// or on a serial device, for testing a site or the program without a truck.
#include "command_reader.h"
#include "core/tool_command_line.h"
#include "scale/scale_models.h"
#include "scale_simulator.h"
#include "simulator_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

namespace {

// Status and errors go to standard error, flushed at once, so standard output carries only the
// line's path.
void say(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvamoran-scale-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Emulates a scale indicator. Commands on standard input: a weight (or \"weight W\"), "
        "\"motion on\", \"motion off\", \"garbage [N]\", \"split [MS]\", \"stop\", \"start\", "
        "\"interval MS\", \"unplug\", \"plug\", \"quit\"."));
    parser.addOptions({
        {QStringLiteral("model"), QStringLiteral("Scale model, as in the settings."),
         QStringLiteral("NAME")},
        {QStringLiteral("device"),
         QStringLiteral("Serial device to use instead of a new pseudo-terminal."),
         QStringLiteral("PATH")},
        {QStringLiteral("link"),
         QStringLiteral("A symbolic link that always points at the current pseudo-terminal."),
         QStringLiteral("PATH")},
        {QStringLiteral("baud"), QStringLiteral("Rate on --device (default 9600)."),
         QStringLiteral("N"), QStringLiteral("9600")},
        {QStringLiteral("weight"), QStringLiteral("Weight to send at first (default 0)."),
         QStringLiteral("W"), QStringLiteral("0")},
        {QStringLiteral("interval"), QStringLiteral("Milliseconds between messages (default 100)."),
         QStringLiteral("MS"), QStringLiteral("100")},
        {QStringLiteral("replay"),
         QStringLiteral("Send this capture file (from the monitor's --raw) instead of messages."),
         QStringLiteral("FILE")},
        {QStringLiteral("chunk"), QStringLiteral("Bytes of the capture per interval (default 64)."),
         QStringLiteral("N"), QStringLiteral("64")},
        {QStringLiteral("once"), QStringLiteral("Replay the capture once instead of in a loop.")},
        {QStringLiteral("seconds"),
         QStringLiteral("Stop after this many seconds (default: until \"quit\" or interrupted)."),
         QStringLiteral("S"), QStringLiteral("0")},
        {QStringLiteral("list"), QStringLiteral("List the model names and stop.")},
    });
    const std::optional<int> stop = kv::ParseToolCommandLine(
        parser, QStringLiteral(
                    "Exit status: 0 after --seconds, \"quit\" or --list; 1 when the line or the\n"
                    "capture cannot be opened; 2 when the command line is wrong (an unknown\n"
                    "option or --model, a weight that does not fit, --link with --device).\n"));
    if (stop) {
        return *stop;
    }

    if (parser.isSet(QStringLiteral("list"))) {
        for (const QString& name : kv::ScaleModelList()) {
            std::printf("%s\n", name.toLocal8Bit().constData());
        }
        return 0;
    }
    const kv::ScaleModel* model = kv::FindScaleModel(parser.value(QStringLiteral("model")));
    if (!model) {
        say(QStringLiteral("Unknown or missing --model; --list shows the names."));
        return 2;
    }

    QString error;
    QString devicePath = parser.value(QStringLiteral("device"));
    // With no --device, a new pseudo-terminal is opened and its path is written into devicePath,
    // which is printed below. With --device, the model and --baud set up the port, and a --baud
    // that is not a number is passed as 0.
    std::unique_ptr<kv::SimulatorLine> line =
        devicePath.isEmpty()
            ? kv::SimulatorLine::OpenPty(devicePath, error)
            : kv::SimulatorLine::OpenDevice(devicePath, *model,
                                            parser.value(QStringLiteral("baud")).toInt(), error);
    if (!line) {
        say(QStringLiteral("Cannot open the line: %1").arg(error));
        return 1;
    }

    if (parser.isSet(QStringLiteral("link"))) {
        // --link only applies to a pseudo-terminal; with --device it is a usage error, status 2.
        if (!line->isPty()) {
            say(QStringLiteral("--link is for a pseudo-terminal, not --device."));
            return 2;
        }
        if (!line->setLink(parser.value(QStringLiteral("link")), error)) {
            say(error);
            return 1;
        }
    }

    kv::ScaleSimulator simulator(*model, *line);
    // --interval is read with toInt, so text that is not a number gives 0.
    simulator.setInterval(parser.value(QStringLiteral("interval")).toInt());
    // The weight goes in as text, so setWeight can judge it against the model's weight field; a
    // weight that does not fit is a usage error.
    if (!simulator.setWeight(parser.value(QStringLiteral("weight")))) {
        say(QStringLiteral("The weight does not fit the weight field of %1.").arg(model->Name));
        return 2;
    }
    // The capture is read whole and sent --chunk bytes per interval, in a loop unless --once is
    // set.
    if (parser.isSet(QStringLiteral("replay"))) {
        QFile capture(parser.value(QStringLiteral("replay")));
        if (!capture.open(QIODevice::ReadOnly)) {
            say(QStringLiteral("Cannot read %1: %2")
                    .arg(capture.fileName(), capture.errorString()));
            return 1;
        }
        simulator.startReplay(capture.readAll(), parser.value(QStringLiteral("chunk")).toInt(),
                              !parser.isSet(QStringLiteral("once")));
    }
    bool secondsOk = false;
    const double seconds = parser.value(QStringLiteral("seconds")).toDouble(&secondsOk);
    // The negated test also rejects NaN; the 1e6 cap keeps seconds * 1000 within int, since 1e6 s
    // is 1e9 ms.
    if (!secondsOk || !(seconds >= 0) || seconds > 1e6) {
        say(QStringLiteral("--seconds takes a number of seconds (decimals allowed)."));
        return 2;
    }
    if (seconds > 0) {
        // The cast truncates, so 1.9999 s gives 1999 ms.
        QTimer::singleShot(static_cast<int>(seconds * 1000), &app,
                           [] { QCoreApplication::exit(0); });
    }

    // The path is the first line of standard output, so a script can read it before sending any
    // command.
    std::printf("%s\n", devicePath.toLocal8Bit().constData());
    std::fflush(stdout);
    say(QStringLiteral("%1 on %2%3")
            .arg(model->Name, devicePath,
                 simulator.pollDriven() ? QStringLiteral(", answering polls") : QString()));
    // Made after the simulator, so it is stopped and joined before the simulator goes.
    kv::CommandReader commands;
    // The simulator is the connection's context, so the handler runs on its thread and the
    // connection is cut if the simulator goes first. "quit" is matched after trimming and without
    // regard to case, and ends the loop with status 0 before the simulator sees it. Any other line
    // goes to command, and a reply that is not empty is printed on standard error.
    QObject::connect(
        &commands, &kv::CommandReader::commandLine, &simulator, [&simulator](const QString& text) {
            if (text.trimmed().compare(QLatin1String("quit"), Qt::CaseInsensitive) == 0) {
                QCoreApplication::exit(0);
                return;
            }
            const QString reply = simulator.command(text);
            if (!reply.isEmpty()) {
                say(reply);
            }
        });
    // exec returns the status passed to exit, which is 0 for both quit and --seconds.
    return QCoreApplication::exec();
}
