#pragma once

class QWidget;

namespace vesk {

// Keeps a purely decorative view (the product tile, the traffic graph) out of what assistive
// tools announce; its host labels what it shows.
void hideFromAccessibility(QWidget& view);
bool hiddenFromAccessibility(const QWidget& view);

// Announces a title text as a heading, so assistive tools can jump between sections; it keeps its
// name and everything else a plain view has.
void markAsHeading(QWidget& view);

} // namespace vesk
