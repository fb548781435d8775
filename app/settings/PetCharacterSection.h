#pragma once

#include "shared/VeskFinish.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace vesk {

class ControlButton;
class DeskCompanion;
class PetTile;
class SegmentedControl;

// "Character & movement": the character tiles (the user's own only once imported), the import
// button, and the size and pace pickers. Every row shows the pet's value and calls its setter;
// a picker stores only the user's own change. Main thread only.
class PetCharacterSection final : public QWidget {
    Q_OBJECT

public:
    PetCharacterSection(DeskCompanion& pet, VeskFinish finish, QWidget* parent = nullptr);

    void setFinish(VeskFinish finish);
    // One tile per character in order, the custom one last; it shows only with an imported picture.
    const std::vector<PetTile*>& tiles() const { return m_tiles; }
    SegmentedControl& sizePicker() const { return *m_size; }
    SegmentedControl& pacePicker() const { return *m_pace; }
    ControlButton& importButton() const { return *m_import; }

private:
    void sync();

    QPointer<DeskCompanion> m_pet;
    VeskFinish m_finish;
    std::vector<PetTile*> m_tiles;
    ControlButton* m_import;
    SegmentedControl* m_size;
    SegmentedControl* m_pace;
};

} // namespace vesk
