// Entry sequence: splash window, optional start-up pause, main window and the
// windows that live for the whole run, then the message loop.
#include "access/set_password_command.h"
#include "app/application.h"
#include "app/backup_command.h"
#include "app/command_line_session.h"
#include "app/console_presenter.h"
#include "app/exit_status.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "app/splash_window.h"
#include "core/shared_state.h"
#include "core/timing.h"
#include "reports/report_command.h"
#include "scale/scale_diagnostics_window.h"
#include "ui/presenter.h"

#include <QDir>
#include <QTimer>
#include <memory>

int main(int argc, char** argv)
{
    // An installer's way to give the supervisor password its first value; needs no display.
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == kv::SetSupervisorPasswordOption) {
        QCoreApplication core(argc, argv);
        return kv::RunSetSupervisorPassword();
    }

    // Reports for scheduled jobs: no splash, no main window.
    if (kv::IsReportCommand(argc, argv)) {
        return kv::RunReportCommand(argc, argv, kv::OpenCommandLineSession);
    }

    // --backup FOLDER / --restore FILE run without any window and end here.
    if (const std::optional<int> code = kv::RunBackupCommand(argc, argv)) {
        return *code;
    }

    kv::Application app(argc, argv);
    QApplication::setApplicationName(kv::ApplicationTitle);
    kv::StartDirectory = QDir::currentPath() + QDir::separator();
    if (kv::UnattendedStart()) {
        kv::SetPresenter(std::make_unique<kv::ConsolePresenter>());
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
    // Lives for the whole run, not shown: it owns the scale port and its poll.
    kv::TfmUDF fmUDF(&mainWindow);

    mainWindow.showMaximized();
    if (kv::UnattendedStart()) {
        // For tools and benchmarks: leave as soon as the window is up and the loop is idle.
        QTimer::singleShot(0, &app, [] { QApplication::exit(0); });
    }
    const int status = QApplication::exec();
    return status == 0 ? kv::ExitStatusAtEnd(mainWindow.database(), mainWindow.tablesReady())
                       : status;
}
