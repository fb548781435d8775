#pragma once

#include "shared/design/FittedText.h"

namespace vesk::FaceText {

// The text styles the faces set their lines in.
inline TextStyle caption()
{
    return TextStyle{11, QFont::Normal, Fonts::Design::standard, 0, 1};
}
// The system font's digits have equal advance, so times and figures do not jitter.
inline TextStyle caption2()
{
    return TextStyle{10, QFont::Normal, Fonts::Design::standard, 0, 1};
}
inline TextStyle callout()
{
    return TextStyle{12, QFont::Normal, Fonts::Design::standard, 0, 1};
}

} // namespace vesk::FaceText
