/*
 * Removes every connection from any descendant object to the window as receiver.
 */
#include "disconnect_controls.h"

#include <QWidget>

namespace kv {

void DisconnectControls(QWidget& window)
{
    for (QObject* control : window.findChildren<QObject*>()) {
        control->disconnect(&window);
    }
}

} // namespace kv
