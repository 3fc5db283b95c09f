/*
 * Lets a test act on a modal window that the code under test opens and blocks in. It polls
 * QApplication's active modal widget with 10 ms timers, which keep firing because the modal
 * window's own event loop processes them. ModalWatch keeps polling until its callback reports that
 * it acted, and lives as long as its owner. OnNextModalWhere creates a self-deleting timer that
 * either acts on a matching window or, once the time bound passes, records a failure and closes
 * whatever modal window is up.
 */
#include "support/modal_watch.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace kvtest {

ModalWatch::ModalWatch(std::function<bool(QWidget&)> answers) : m_answers(std::move(answers))
{
    // A short poll: the window is shown inside a call the test cannot return from.
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
    m_timer.start();
}

ModalWatch::~ModalWatch()
{
    m_timer.stop();
}

void ModalWatch::look()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        return;
    }
    // The window may open the next one from inside the action.
    m_timer.stop();
    if (m_answers(*modal)) {
        m_answered = true;
    } else {
        // Polling restarts only when the callback declined the window; after an answer the watch
        // stays idle.
        m_timer.start();
    }
}

void OnNextModalWhere(std::function<bool(const QWidget&)> matches,
                      std::function<void(QWidget&)> action, const QString& what, int milliseconds)
{
    // Parented to the application so that it outlives this call; it deletes itself with
    // deleteLater once it has acted or given up.
    auto* timer = new QTimer(qApp);
    QElapsedTimer waited;
    waited.start();
    // Using the timer as context disconnects the lambda when the timer is deleted. waited is
    // copied into the lambda, so the bound counts from this call.
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, matches = std::move(matches), action = std::move(action), what, waited,
                      milliseconds] {
                         QWidget* modal = QApplication::activeModalWidget();
                         const bool found =
                             modal != nullptr && modal->isVisible() && matches(*modal);
                         // Keeps polling until a match appears or the bound passes. For example,
                         // with 5000 ms a window that never matches is given up after about 5
                         // seconds.
                         if (!found && !waited.hasExpired(milliseconds)) {
                             return;
                         }
                         // Stopped before the action, because the action may itself block in a
                         // modal loop.
                         timer->stop();
                         timer->deleteLater();
                         if (found) {
                             action(*modal);
                             return;
                         }
                         ADD_FAILURE() << "no modal window " << what.toStdString();
                         if (modal != nullptr) {
                             // Closing the unmatched window returns control from its event loop,
                             // so the test does not hang.
                             modal->close();
                         }
                     });
    timer->start(10);
}

void OnNextModal(const QString& objectName, std::function<void(QWidget&)> action, int milliseconds)
{
    OnNextModalWhere(
        [objectName](const QWidget& window) { return window.objectName() == objectName; },
        std::move(action), objectName, milliseconds);
}

} // namespace kvtest
