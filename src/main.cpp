// Entry sequence: splash window, optional start-up pause, main window and the
// windows that live for the whole run, then the message loop.
#include "access/set_password_command.h"
#include "app/application.h"
#include "app/audit_command.h"
#include "app/backup_command.h"
#include "app/command_line_session.h"
#include "app/console_platform.h"
#include "app/exit_status.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "app/operator_command.h"
#include "app/splash_window.h"
#include "app/start_mode.h"
#include "camera/camera_snapshots.h"
#include "config/settings.h"
#include "core/shared_state.h"
#include "core/timing.h"
#include "crossings/crossing_watch.h"
#include "hq/head_office_command.h"
#include "reports/desktop_platform.h"
#include "reports/program_state.h"
#include "reports/report_command.h"
#include "scale/program_scale.h"
#include "scale/scale_diagnostics_window.h"

#include <QDir>
#include <QSysInfo>
#include <QTimer>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QStringList commandLine;
    for (int i = 0; i < argc; ++i) {
        commandLine << QString::fromLocal8Bit(argv[i]);
    }
    // Told before anything needs a display or a database: a scheduled job must
    // never wait on windows because of a misspelt option.
    const kv::StartChoice choice = kv::ChooseStartMode(commandLine);
    const kv::ProgramState state;
    switch (choice.mode) {
    case kv::StartMode::Help:
        std::fputs(qPrintable(kv::UsageText()), stdout);
        return 0;
    case kv::StartMode::Version:
        std::printf("%s\n", qPrintable(kv::VersionText()));
        return 0;
    case kv::StartMode::Refused:
        return kv::RefuseArguments(choice.problem);
    case kv::StartMode::SetSupervisorPassword: {
        // An installer's way to give the supervisor password its first value.
        QCoreApplication core(argc, argv);
        return kv::RunSetSupervisorPassword();
    }
    case kv::StartMode::Report: {
        // Reports for scheduled jobs: no splash, no main window.
        kv::ConsolePlatform console;
        const kv::InstalledPlatform installed(console);
        return kv::RunReportCommand(argc, argv, kv::OpenCommandLineSession);
    }
    case kv::StartMode::Audit:
        return kv::RunAuditCommand(argc, argv);
    case kv::StartMode::AddOperator: {
        kv::ConsolePlatform console;
        const kv::InstalledPlatform installed(console);
        return kv::RunAddOperatorCommand(argc, argv);
    }
    case kv::StartMode::BackupOrRestore: {
        // --backup FOLDER / --restore FILE run without any window and end here.
        kv::ConsolePlatform console;
        const kv::InstalledPlatform installed(console);
        return kv::RunBackupCommand(argc, argv).value_or(kv::ExitBadArguments);
    }
    case kv::StartMode::HeadOffice: {
        // Site and head-office set-up: no window, what was done on standard output.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        QApplication core(argc, argv);
        kv::ConsolePlatform console;
        const kv::InstalledPlatform installed(console);
        return kv::RunHeadOfficeCommand(QApplication::arguments(), kv::OpenCommandLineSession);
    }
    case kv::StartMode::Windows:
        break;
    }

    kv::Application app(argc, argv);
    QApplication::setApplicationName(kv::ApplicationTitle);
    kv::StartDirectory = QDir::currentPath() + QDir::separator();
    kv::DesktopPlatform desktop;
    kv::ConsolePlatform console;
    const kv::InstalledPlatform installed(
        kv::UnattendedStart() ? static_cast<kv::Platform&>(console) : desktop);
    if (kv::UnattendedStart()) {
        kv::ReportMissingHelpFile();
    }

    auto splash = std::make_unique<kv::SplashWindow>();
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String("TEST")) {
        kv::WaitMilliseconds(5000, false);
    }

    kv::TfmMain mainWindow;
    if (!mainWindow.FormCreate([&splash] { splash.reset(); })) {
        return kv::ExitNoConnection;
    }
    if (!mainWindow.SignInAtStart()) {
        // Nobody signed in: the site's operators must, so the program ends.
        return 0;
    }
    // The scale port and its poll, for the whole run.
    kv::ProgramScale scale;
    // Every vehicle crossing the scale is recorded, whatever window is open.
    kv::CrossingWatch crossings(scale.input().crossings(), mainWindow.recorderDatabase(),
                                QSysInfo::machineHostName());
    QObject::connect(&mainWindow, &kv::TfmMain::ticketSaved, &crossings,
                     &kv::CrossingWatch::ticketSaved);
    QObject::connect(&crossings, &kv::CrossingWatch::crossingsChanged, &mainWindow,
                     &kv::TfmMain::showUnweighedCrossings);
    QObject::connect(&crossings, &kv::CrossingWatch::diagnosticLine, &scale.input(),
                     &kv::ScaleInput::diagnosticLine);
    if (!kv::UnattendedStart() && !kv::Settings.ScaleMakeModel1.isEmpty()) {
        // Quietly: the ticket window tells the operator when the port does not open.
        scale.input().SetUpScale(1, true);
    }
    // A picture of the truck for every stored ticket; its outages are
    // reported in the scale diagnostics.
    kv::CameraSnapshots cameras(mainWindow.recorderDatabase(), kv::Settings);
    QObject::connect(&mainWindow, &kv::TfmMain::ticketSaved, &cameras,
                     &kv::CameraSnapshots::takeForTicket);
    // And one of each crossing at its highest settled weight.
    QObject::connect(&crossings, &kv::CrossingWatch::highestStableWeightReached, &cameras,
                     &kv::CameraSnapshots::takeForCrossing);
    QObject::connect(&cameras, &kv::CameraSnapshots::diagnosticLine, &scale.input(),
                     &kv::ScaleInput::diagnosticLine);
    // Hidden until asked for: it shows what the poll reads.
    kv::TfmUDF fmUDF(scale.input(), &mainWindow);

    mainWindow.showMaximized();
    if (kv::UnattendedStart()) {
        // For tools and benchmarks: leave as soon as the window is up and the loop is idle.
        QTimer::singleShot(0, &app, [] { QApplication::exit(0); });
    }
    const int status = QApplication::exec();
    return status == 0 ? kv::ExitStatusAtEnd(mainWindow.database(), mainWindow.tablesReady())
                       : status;
}
