// kelvamoran-scale-monitor: the installer's command-line scale test. Runs the
// program's own scale set-up and 200 ms poll against a device and prints every
// diagnostic line the "Scale Diagnostics" window would show.
#include "core/errors.h"
#include "core/tool_command_line.h"
#include "monitor_application.h"
#include "monitor_presenter.h"
#include "scale/scale_input.h"
#include "scale/scale_models.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>

namespace {

// Written by the signal handler and read by the 50 ms watch timer, so the event loop is left from
// ordinary code instead of from inside the handler.
std::atomic<bool> interrupted{false};

void onSignal(int)
{
    interrupted = true;
}

// Takes the stream so that --list prints to standard output and a bad --model prints to standard
// error.
void printModels(FILE* to)
{
    for (const QString& name : kv::ScaleModelList()) {
        std::fprintf(to, "%s\n", name.toLocal8Bit().constData());
    }
}

// Status 2: the command line itself is wrong.
constexpr int UsageError = 2;

} // namespace

int main(int argc, char** argv)
{
    kv::MonitorApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvamoran-scale-monitor"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Polls a scale indicator the way Kelvamoran does and prints the diagnostics."));
    parser.addOptions({
        {QStringLiteral("model"), QStringLiteral("Scale model, as in the settings."),
         QStringLiteral("NAME")},
        {QStringLiteral("device"), QStringLiteral("Serial device of the indicator."),
         QStringLiteral("PATH")},
        {QStringLiteral("baud"),
         QStringLiteral("Baud rate text, as in the settings (default 9600)."), QStringLiteral("N"),
         QStringLiteral("9600")},
        {QStringLiteral("seconds"),
         QStringLiteral("Stop after this many seconds (default: until interrupted)."),
         QStringLiteral("S"), QStringLiteral("0")},
        {QStringLiteral("raw"),
         QStringLiteral("Also record the received bytes to this capture file."),
         QStringLiteral("FILE")},
        {QStringLiteral("list"), QStringLiteral("Print the model names and exit.")},
    });
    // A returned value is the exit status to end with at once; with no value, the options are
    // ready to read.
    const std::optional<int> stop = kv::ParseToolCommandLine(
        parser, QStringLiteral(
                    "Exit status: 0 after --seconds (or Ctrl-C) or --list; 1 when the port cannot\n"
                    "be opened or fails while watched; 2 when the command line is wrong (an\n"
                    "unknown option, a missing or unknown --model, a missing --device, a\n"
                    "--seconds that is not a number).\n"));
    if (stop) {
        return *stop;
    }

    if (parser.isSet(QStringLiteral("list"))) {
        printModels(stdout);
        return 0;
    }
    const QString model = parser.value(QStringLiteral("model"));
    const QString device = parser.value(QStringLiteral("device"));
    // With an empty model the format has no %s, so the extra argument goes unused.
    if (!kv::FindScaleModel(model)) {
        // Polling with an empty profile would only print nothing and look fine.
        std::fprintf(stderr,
                     model.isEmpty() ? "--model is required; the models are:\n"
                                     : "\"%s\" is not a model; the models are:\n",
                     model.toLocal8Bit().constData());
        printModels(stderr);
        return UsageError;
    }
    if (device.isEmpty()) {
        std::fprintf(stderr, "--device is required\n");
        return UsageError;
    }
    bool secondsOk = false;
    const double seconds = parser.value(QStringLiteral("seconds")).toDouble(&secondsOk);
    // The default "0" passes and means no time limit; text, a negative value, infinity or NaN is a
    // usage error.
    if (!secondsOk || !std::isfinite(seconds) || seconds < 0) {
        std::fprintf(stderr, "--seconds takes a number of seconds (decimals allowed), not \"%s\"\n",
                     parser.value(QStringLiteral("seconds")).toLocal8Bit().constData());
        return UsageError;
    }
    const QString baud = parser.value(QStringLiteral("baud"));
    static const QStringList accepted = {QStringLiteral("38400"), QStringLiteral("19200"),
                                         QStringLiteral("9600"),  QStringLiteral("4800"),
                                         QStringLiteral("2400"),  QStringLiteral("1200")};
    // An unlisted rate only draws a warning and the run goes on, so a bad --baud never fails the
    // check by itself.
    if (!accepted.contains(baud)) {
        std::fprintf(stderr, "The set-up does not take the rate \"%s\"; the port stays at 9600.\n",
                     baud.toLocal8Bit().constData());
    }

    kv::MonitorPresenter presenter;
    // Installed before the set-up runs, so its messages and questions reach standard error.
    kv::InstallPresenter(&presenter);
    kv::ScaleInput input;
    input.cmScale().setDeviceOverride(device);
    input.setDiagnosticsVisible(true);
    // Each diagnostic line is printed through the same display text and flushed at once, so a pipe
    // sees every poll as it happens.
    QObject::connect(&input, &kv::ScaleInput::diagnosticLine, [](const QString& line) {
        std::printf("%s\n", kv::DiagnosticDisplayText(line).toUtf8().constData());
        std::fflush(stdout);
    });

    QFile capture;
    if (parser.isSet(QStringLiteral("raw"))) {
        capture.setFileName(parser.value(QStringLiteral("raw")));
        // Truncate starts each capture afresh; every chunk is written and flushed as it arrives,
        // so a run ended by Ctrl-C still keeps everything received.
        if (!capture.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "Cannot write %s: %s\n",
                         capture.fileName().toLocal8Bit().constData(),
                         capture.errorString().toLocal8Bit().constData());
            return 1;
        }
        QObject::connect(&input, &kv::ScaleInput::bytesReceived,
                         [&capture](const QByteArray& bytes) {
                             capture.write(bytes);
                             capture.flush();
                         });
    }

    try {
        // Any exception from the set-up ends the run with status 1 before polling starts.
        input.SetUpScale(QStringLiteral("1"), baud, model, 0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Error: %s\n", kv::ExceptionText(error).toLocal8Bit().constData());
        return 1;
    }
    // An inactive poll timer after the set-up means the port did not open, which gives status 1.
    if (!input.tmScale().isActive()) {
        // The set-up has said what failed; the system says why.
        if (!input.OpenFailure().isEmpty()) {
            std::fprintf(stderr, "Reason: %s\n", input.OpenFailure().toLocal8Bit().constData());
        }
        return 1;
    }

    // The handlers go in only once polling runs; before that, a signal takes its default action.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (interrupted) {
            QCoreApplication::exit(0);
        }
    });
    // Ctrl-C therefore ends the loop within about 50 ms, with status 0.
    watch.start(50);
    // --seconds is rounded to whole milliseconds (2.5 gives 2500 ms); 0 sets no timer.
    if (seconds > 0) {
        QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), &app,
                           [] { QCoreApplication::exit(0); });
    }
    const int status = QCoreApplication::exec();
    // A port that failed while being watched is a failed check.
    return status == 0 && app.failed() ? 1 : status;
}
