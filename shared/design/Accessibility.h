#pragma once

class QWidget;

namespace vesk {

// Keeps a purely decorative view (the product tile, the traffic graph) out of what assistive
// tools announce; its host labels what it shows.
void hideFromAccessibility(QWidget& view);
bool hiddenFromAccessibility(const QWidget& view);

} // namespace vesk
