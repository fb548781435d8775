#pragma once

#include "shared/CalendarContext.h"
#include "shared/VeskFinish.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace platform::appearance {
class DesktopAppearance;
}
namespace platform::clock {
class Clock;
}

namespace vesk {

class DeskCompanion;
class DesktopMusicController;
class PetCharacterSection;
class PetChatterSection;
class PetFocusSection;
class PetHeaderCard;
class PetNameEditor;
class PetRouteSection;
class PetWardrobePicker;
class SegmentedControl;

// The Desk Pet tab: the pet's card over a grouped form of its name and personality, its wardrobe,
// its focus company, its character and movement, its walking route and its chatter, then the
// pet's one-off message. It keeps no
// setting of its own: every control shows the pet's value and calls its setter, and every view
// follows the pet's signals. Main thread only.
class PetSettings final : public QWidget {
    Q_OBJECT

public:
    struct Platform {
        platform::clock::Clock& clock;
        // Reduce motion; without it the preview moves.
        platform::appearance::DesktopAppearance* appearance = nullptr;
        // The user's zone and locale, for the end of a focus session.
        std::function<CalendarContext()> calendar = &CalendarContext::current;
    };

    PetSettings(DeskCompanion& pet, VeskFinish finish, bool notchEnabled, DesktopMusicController& player,
        std::function<void()> openFocus, Platform platform, QWidget* parent = nullptr);

    VeskFinish finish() const { return m_finish; }
    void setFinish(VeskFinish finish);
    bool notchEnabled() const { return m_notchEnabled; }
    void setNotchEnabled(bool enabled);

    PetHeaderCard& card() const { return *m_card; }
    PetNameEditor& nameEditor() const { return *m_name; }
    PetWardrobePicker& wardrobe() const { return *m_wardrobe; }
    PetCharacterSection& character() const { return *m_character; }
    PetRouteSection& route() const { return *m_route; }
    PetFocusSection& focus() const { return *m_focus; }
    PetChatterSection& chatter() const { return *m_chatter; }

private:
    void sync();

    QPointer<DeskCompanion> m_pet;
    VeskFinish m_finish;
    bool m_notchEnabled;
    QPointer<DesktopMusicController> m_player;
    PetHeaderCard* m_card;
    PetNameEditor* m_name;
    SegmentedControl* m_personality;
    QLabel* m_personalityLine;
    PetWardrobePicker* m_wardrobe;
    PetCharacterSection* m_character;
    PetRouteSection* m_route;
    PetFocusSection* m_focus;
    PetChatterSection* m_chatter;
    QLabel* m_message;
};

} // namespace vesk
