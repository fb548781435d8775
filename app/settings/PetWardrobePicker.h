#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace vesk {

class DeskCompanion;
class PetTile;

// The pet's accessories as four tiles, each showing the pet's character wearing it, the one it
// wears marked. A press dresses the pet; the marking follows the pet. Main thread only.
class PetWardrobePicker final : public QWidget {
    Q_OBJECT

public:
    PetWardrobePicker(DeskCompanion& pet, bool monochrome, QWidget* parent = nullptr);

    bool monochrome() const { return m_monochrome; }
    void setMonochrome(bool monochrome);
    const std::vector<PetTile*>& tiles() const { return m_tiles; }

private:
    void sync();

    QPointer<DeskCompanion> m_pet;
    bool m_monochrome;
    std::vector<PetTile*> m_tiles;
};

} // namespace vesk
