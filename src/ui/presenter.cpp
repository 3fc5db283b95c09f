#include "presenter.h"

#include "message_window.h"

#include <QApplication>
#include <QMessageBox>

namespace kv {

namespace {

class WindowPresenter final : public Presenter
{
public:
    void showMessage(const QString& message) override
    {
        MessageWindowState::message = message;
        MessageWindowState::mode = QStringLiteral("  ");
        TfmErrorMess window;
        window.exec();
    }

    bool askQuestion(const QString& message, const QString& mode) override
    {
        MessageWindowState::message = message;
        MessageWindowState::mode = mode + QLatin1Char(' ');
        TfmErrorMess window;
        window.exec();
        return MessageWindowState::answer;
    }

    bool confirm(const QString& message) override
    {
        QMessageBox box(QMessageBox::Information, QApplication::applicationName(), message,
                        QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        return box.exec() == QMessageBox::Yes;
    }

    void showError(const QString& message) override
    {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), message, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    }
};

std::unique_ptr<Presenter>& installed()
{
    static std::unique_ptr<Presenter> presenter = std::make_unique<WindowPresenter>();
    return presenter;
}

} // namespace

Presenter& CurrentPresenter()
{
    return *installed();
}

void SetPresenter(std::unique_ptr<Presenter> presenter)
{
    installed() = presenter ? std::move(presenter) : std::make_unique<WindowPresenter>();
}

void ShowMessageBox(const QString& message)
{
    CurrentPresenter().showMessage(message);
}

bool AskQuestion(const QString& message, const QString& mode)
{
    return CurrentPresenter().askQuestion(message, mode);
}

} // namespace kv
