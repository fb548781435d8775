#pragma once

class QWidget;

namespace vesk {

// Shows a top-level window in front and gives it the keys, restoring it first when it is
// minimised: show() and activateWindow() leave an iconic window where it is, since the window
// system activates only mapped windows. A maximised window comes back maximised.
void bringForward(QWidget& window);

} // namespace vesk
