#pragma once

// Answering a modal window that the code under test opens and waits on: the
// watch looks for it from inside that window's own event loop.

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace kvtest {

// The active modal window when it is a shown T, else null.
template <typename T> T* ActiveModal()
{
    auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    return modal != nullptr && modal->isVisible() ? modal : nullptr;
}

// Runs the action once on the first modal window that answers() accepts,
// while the watch lives.
class ModalWatch
{
public:
    // answers(window) acts on the window and says whether it did.
    explicit ModalWatch(std::function<bool(QWidget&)> answers);
    ~ModalWatch();
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    bool answered() const { return m_answered; }

private:
    void look();

    std::function<bool(QWidget&)> m_answers;
    QTimer m_timer;
    bool m_answered = false;
};

// Runs action on the next shown modal window of type T.
template <typename T> std::unique_ptr<ModalWatch> WhenModal(std::function<void(T&)> action)
{
    return std::make_unique<ModalWatch>([action = std::move(action)](QWidget& window) {
        auto* modal = qobject_cast<T*>(&window);
        if (modal == nullptr) {
            return false;
        }
        action(*modal);
        return true;
    });
}

// Runs action once on the next shown modal window that matches() accepts;
// when none shows within the bound, a test failure, and the modal window then
// up (if any) is closed so the test goes on. Lives until then on its own.
void OnNextModalWhere(std::function<bool(const QWidget&)> matches,
                      std::function<void(QWidget&)> action, const QString& what,
                      int milliseconds = 5000);

// The same for the next modal window with this object name.
void OnNextModal(const QString& objectName, std::function<void(QWidget&)> action,
                 int milliseconds = 5000);

// The same for the next modal window of type T.
template <typename T> void OnNextModalOf(std::function<void(T&)> action, int milliseconds = 5000)
{
    OnNextModalWhere(
        [](const QWidget& window) { return qobject_cast<const T*>(&window); },
        [action = std::move(action)](QWidget& window) { action(*qobject_cast<T*>(&window)); },
        QString::fromLatin1(T::staticMetaObject.className()), milliseconds);
}

} // namespace kvtest
