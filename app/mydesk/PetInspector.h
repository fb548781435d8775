#pragma once

#include "app/pet/CompanionSkin.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace vesk {

class DeskDisclosure;
class DeskLinkButton;
class MyDeskView;
class PetNameEditor;
class SegmentedControl;

// The desk pet's inspector: its name, character and size, under "Personality & accessories" its
// personality and accessory, the focus buddy and speech bubble switches, and the way to the Desk
// Pet settings. Every edit is one desk change.
class PetInspector final : public QWidget {
    Q_OBJECT

public:
    PetInspector(MyDeskView& desk, QWidget* parent = nullptr);

    // The characters the menu lists: the built-in ones, then "My artwork" while there is an
    // artwork or it is the pet's character.
    static std::vector<CompanionSkin> characters(bool hasArtwork, CompanionSkin current);

    PetNameEditor& name() const { return *m_name; }
    QComboBox& character() const { return *m_character; }
    SegmentedControl& size() const { return *m_size; }
    DeskDisclosure& more() const { return *m_more; }
    SegmentedControl& personality() const { return *m_personality; }
    QLabel& personalityCaption() const { return *m_personalityCaption; }
    QComboBox& accessory() const { return *m_accessory; }
    QCheckBox& focusBuddy() const { return *m_focusBuddy; }
    QLabel& focusCaption() const { return *m_focusCaption; }
    QCheckBox& bubbles() const { return *m_bubbles; }
    DeskLinkButton& studio() const { return *m_studio; }

private:
    void follow();

    MyDeskView& m_desk;
    PetNameEditor* m_name = nullptr;
    QComboBox* m_character = nullptr;
    SegmentedControl* m_size = nullptr;
    DeskDisclosure* m_more = nullptr;
    SegmentedControl* m_personality = nullptr;
    QLabel* m_personalityCaption = nullptr;
    QComboBox* m_accessory = nullptr;
    QCheckBox* m_focusBuddy = nullptr;
    QLabel* m_focusCaption = nullptr;
    QCheckBox* m_bubbles = nullptr;
    DeskLinkButton* m_studio = nullptr;
};

} // namespace vesk
