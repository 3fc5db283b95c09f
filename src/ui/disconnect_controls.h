#pragma once

class QWidget;

namespace kv {

// Called first in a window's destructor: its members are gone before its
// controls, which may still signal while they are torn down (a box losing the
// focus as the window hides reports its editing finished).
void DisconnectControls(QWidget& window);

} // namespace kv
