#pragma once

class QComboBox;

namespace vesk {

// Gives a combo box the finish's greys for the scheme it is drawn in, its list included (a combo
// box hands its palette to it), rather than the platform's light control inside a dark face. It
// follows the scheme from then on: the box is dressed again whenever it shows or paints, since a
// change of the view environment repaints every view rather than telling each one.
void dressFinishPicker(QComboBox& picker);

} // namespace vesk
