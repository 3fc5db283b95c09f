// Entry sequence: splash window, optional start-up pause, main window and the
// windows that live for the whole run, then the message loop.
#include "app/application.h"
#include "app/backup_command.h"
#include "app/console_presenter.h"
#include "app/main_window.h"
#include "app/splash_window.h"
#include "core/shared_state.h"
#include "core/timing.h"
#include "scale/scale_diagnostics_window.h"
#include "ui/presenter.h"

#include <QDir>
#include <QTimer>
#include <memory>

int main(int argc, char** argv)
{
    // --backup FOLDER / --restore FILE run without any window and end here.
    if (const std::optional<int> code = kv::RunBackupCommand(argc, argv)) {
        return *code;
    }
    kv::Application app(argc, argv);
    QApplication::setApplicationName(kv::ApplicationTitleFor(QApplication::applicationFilePath()));
    kv::StartDirectory = QDir::currentPath() + QDir::separator();
    if (kv::UnattendedStart()) {
        kv::SetPresenter(std::make_unique<kv::ConsolePresenter>());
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
        return 0;
    }
    // Lives for the whole run, not shown: it owns the scale port and its poll.
    kv::TfmUDF fmUDF(&mainWindow);

    mainWindow.showMaximized();
    if (kv::UnattendedStart()) {
        // For tools and benchmarks: leave as soon as the window is up and the loop is idle.
        QTimer::singleShot(0, &app, [] { QApplication::exit(0); });
    }
    return QApplication::exec();
}
