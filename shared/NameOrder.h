#pragma once

#include <QCollator>

namespace vesk {

// The order names are listed in, as people read them: letter case set aside, numbers by value, and
// the C locale (which compares bytes) read as US English. The launcher and the application picker
// list applications in it.
QCollator nameOrder();

} // namespace vesk
