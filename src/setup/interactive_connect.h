#pragma once

#include "db/connect_database.h"

#include <QStringList>

class QWidget;

namespace kv {

// Connection options whose advice and messages reach the operator through the
// presenter; no connection window.
ConnectOptions PresenterConnectOptions(const QStringList& arguments);

// The options of an interactive start: the real command line, the presenter,
// and the connection window, modal over owner.
ConnectOptions InteractiveConnectOptions(QWidget* owner);

} // namespace kv
