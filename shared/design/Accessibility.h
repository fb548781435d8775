#pragma once

#include <functional>

class QWidget;

namespace vesk {

// Keeps a purely decorative view (the product tile, the traffic graph) out of what assistive
// tools announce; its host labels what it shows.
void hideFromAccessibility(QWidget& view);
bool hiddenFromAccessibility(const QWidget& view);

// Announces a title text as a heading, so assistive tools can jump between sections; it keeps its
// name and everything else a plain view has.
void markAsHeading(QWidget& view);

// Announces a view as a group of what it holds, as a drawing surface with its own name is.
void markAsGroup(QWidget& view);

// Announces a composed view as one button, its children left out, whose press action calls
// `press`. The view's accessible name is the button's label.
void presentAsButton(QWidget& view, std::function<void()> press);

} // namespace vesk
