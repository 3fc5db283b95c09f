#pragma once

class QWidget;

namespace kv {

// Ratio of the screen height to the 480-pixel screen the windows were drawn for.
extern double ScreenScale;

// Scales the window, its fonts and its controls by screen height : 480 and sets ScreenScale.
void ScaleFormToScreen(QWidget& form);

} // namespace kv
