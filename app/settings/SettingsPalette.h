#pragma once

class QWidget;

namespace vesk {

// Gives a settings view's standard widgets (fields, pickers, scroll areas) the greys of its
// window's scheme and the finish's accent, now and whenever the window's environment changes.
void followSettingsPalette(QWidget& view);

// Makes `sheet` draw with the finish and scheme of `owner`'s window, following their changes.
void followOwnerEnvironment(QWidget& sheet, QWidget& owner);

} // namespace vesk
