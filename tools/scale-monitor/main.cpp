// kelvamoran-scale-monitor: the installer's command-line scale test. Runs the
// program's own scale set-up and 200 ms poll against a device and prints every
// diagnostic line the "Scale Diagnostics" window would show.
#include "core/errors.h"
#include "monitor_application.h"
#include "monitor_presenter.h"
#include "scale/scale_input.h"
#include "scale/scale_models.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> interrupted{false};

void onSignal(int)
{
    interrupted = true;
}

} // namespace

int main(int argc, char** argv)
{
    kv::MonitorApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvamoran-scale-monitor"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Polls a scale indicator the way Kelvamoran does and prints the diagnostics."));
    parser.addHelpOption();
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
    });
    parser.process(app);

    const QString model = parser.value(QStringLiteral("model"));
    const QString device = parser.value(QStringLiteral("device"));
    if (device.isEmpty()) {
        std::fprintf(stderr, "--device is required\n");
        return 2;
    }
    if (!kv::FindScaleModel(model)) {
        std::fprintf(stderr,
                     "\"%s\" is not a model the program knows; the set-up applies nothing.\n",
                     model.toLocal8Bit().constData());
    }
    const QString baud = parser.value(QStringLiteral("baud"));
    static const QStringList accepted = {QStringLiteral("38400"), QStringLiteral("19200"),
                                         QStringLiteral("9600"),  QStringLiteral("4800"),
                                         QStringLiteral("2400"),  QStringLiteral("1200")};
    if (!accepted.contains(baud)) {
        std::fprintf(stderr, "The set-up does not take the rate \"%s\"; the port stays at 9600.\n",
                     baud.toLocal8Bit().constData());
    }

    kv::SetPresenter(std::make_unique<kv::MonitorPresenter>());
    kv::ScaleInput input;
    input.cmScale().setDeviceOverride(device);
    input.setDiagnosticsVisible(true);
    QObject::connect(&input, &kv::ScaleInput::diagnosticLine, [](const QString& line) {
        std::printf("%s\n", kv::DiagnosticDisplayText(line).toUtf8().constData());
        std::fflush(stdout);
    });

    QFile capture;
    if (parser.isSet(QStringLiteral("raw"))) {
        capture.setFileName(parser.value(QStringLiteral("raw")));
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
        input.SetUpScale(QStringLiteral("1"), baud, model, 0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Error: %s\n", kv::ExceptionText(error).toLocal8Bit().constData());
        return 1;
    }
    if (!input.tmScale().isActive()) {
        return 1; // the set-up has said why
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (interrupted) {
            QCoreApplication::exit(0);
        }
    });
    watch.start(50);
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();
    if (seconds > 0) {
        QTimer::singleShot(seconds * 1000, &app, [] { QCoreApplication::exit(0); });
    }
    return QCoreApplication::exec();
}
