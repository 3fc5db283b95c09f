/*
 * Holds one process-wide Presenter pointer. CurrentPresenter returns the installed one or, while
 * it is null, a WindowPresenter built on first use. ShowMessageBox and AskQuestion route through
 * whichever is current at the moment of the call.
 */
#include "presenter.h"

#include "window_presenter.h"

namespace kv {

namespace {

Presenter*& installed()
{
    static Presenter* presenter = nullptr;
    return presenter;
}

} // namespace

Presenter& CurrentPresenter()
{
    static WindowPresenter windows;
    Presenter* presenter = installed();
    return presenter != nullptr ? *presenter : windows;
}

void InstallPresenter(Presenter* presenter)
{
    installed() = presenter;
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
