#pragma once

#include <QFont>
#include <QString>

namespace vesk::Fonts {

// The three families the views draw with. The standard one stands in for the system font: its
// digits all have one advance, so figures do not jitter as they change (Qt cannot switch on
// tabular figures). The monospaced and rounded designs are the system font's other designs.
enum class Design { standard, monospaced, rounded };

// Loads the families from the installed Debian font packages, once per process. False when any
// family is missing; the views then fall back to Qt's default family.
bool load();

QString family(Design design);

// Gives menus, dialogs and every other standard widget the standard family at the desktop's own
// size, so they read like the drawn views. Nothing changes while the family is missing.
void useForStandardWidgets();

// A font of `size` points (device-independent pixels, rounded to whole pixels; FittedText draws
// fractional sizes exactly).
QFont font(double size, QFont::Weight weight = QFont::Normal, Design design = Design::standard);

} // namespace vesk::Fonts
