/*
 * Assembles the whole tab and joins its parts to the pet. The constructor makes each section,
 * places it in the form and ends with a first sync(). From then on sync() refreshes only what this
 * widget shows itself, which is the name, personality and message; the other sections receive the
 * pet directly. Finish and notch state arrive from outside through the setters, which hand them on
 * to the sections that use them.
 */
#include "app/settings/PetSettings.h"

#include "app/desktop-music/DesktopMusicController.h"
#include "app/pet/DeskCompanion.h"
#include "app/settings/PetCharacterSection.h"
#include "app/settings/PetChatterSection.h"
#include "app/settings/PetFocusSection.h"
#include "app/settings/PetHeaderCard.h"
#include "app/settings/PetNameEditor.h"
#include "app/settings/PetRouteSection.h"
#include "app/settings/PetWardrobePicker.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsPalette.h"
#include "shared/design/Fonts.h"
#include "shared/design/SegmentedControl.h"

#include <QVBoxLayout>

namespace vesk {

// The sections start without a parent and become children of this widget through the layouts. The
// personality control, its line and the message label are made in the body, so they must exist
// before the closing sync().
PetSettings::PetSettings(DeskCompanion& pet, VeskFinish finish, bool notchEnabled, DesktopMusicController& player,
    std::function<void()> openFocus, Platform platform, QWidget* parent)
    : QWidget(parent),
      m_pet(&pet),
      m_finish(finish),
      m_notchEnabled(notchEnabled),
      m_player(&player),
      m_card(new PetHeaderCard(pet, finish, platform.clock, platform.appearance)),
      m_name(new PetNameEditor(pet.identity().name, skin::title(pet.skin()),
          [self = QPointer(&pet)](const QString& name) {
              // The callback holds a guarded pointer, so a save after the pet is gone does
              // nothing.
              if (self)
                  self->setName(name);
          })),
      m_wardrobe(new PetWardrobePicker(pet, finish == VeskFinish::monochrome)),
      m_character(new PetCharacterSection(pet, finish)),
      m_route(new PetRouteSection(pet, notchEnabled, player)),
      m_focus(new PetFocusSection(pet, finish, std::move(openFocus), platform.calendar)),
      m_chatter(new PetChatterSection(pet))
{
    setObjectName(QStringLiteral("pet-settings"));
    followSettingsPalette(*this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 18, 18, 0);
    outer->setSpacing(0);
    outer->addWidget(m_card);

    auto* form = new QVBoxLayout;
    form->setContentsMargins(2, 8, 2, 20);
    form->setSpacing(6);

    auto& personal = settingsForm::section(*form, QStringLiteral("Personal details"));
    personal.addWidget(m_name);
    QStringList personalities;
    // The segments take the order of allPersonalities, so the index the control reports leads
    // straight back into that array.
    for (const PetPersonality p : allPersonalities)
        personalities << personality::title(p);
    m_personality = settingsForm::segmented(personal, "pet-personality", QStringLiteral("Personality"), personalities);
    m_personalityLine = settingsForm::helpLine(personal, QString());
    m_personalityLine->setObjectName(QStringLiteral("pet-personality-description"));
    connect(m_personality, &SegmentedControl::chosen, this, [this](int index) {
        if (!m_pet || index < 0 || index >= int(allPersonalities.size()))
            return;
        const PetPersonality chosen = allPersonalities[std::size_t(index)];
        // Pressing the segment of the current personality stores nothing.
        if (chosen != m_pet->personality())
            m_pet->setPersonality(chosen);
    });

    auto& wardrobe = settingsForm::section(*form, QStringLiteral("Wardrobe"));
    wardrobe.addWidget(m_wardrobe);
    settingsForm::helpLine(
        wardrobe, QStringLiteral("Graphite, silver and a little yellow. Your accessory follows every turn and pose."));

    // The order of these calls is the order on screen; that of the members has no effect on it.
    settingsForm::section(*form, QStringLiteral("Focus buddy")).addWidget(m_focus);
    settingsForm::section(*form, QStringLiteral("Character & movement")).addWidget(m_character);
    settingsForm::section(*form, QStringLiteral("Walking route")).addWidget(m_route);
    settingsForm::section(*form, QStringLiteral("Pet chatter")).addWidget(m_chatter);

    m_message = new WrappedLabel;
    m_message->setObjectName(QStringLiteral("desk-pet-message"));
    // Plain text shows any markup characters in a message as they are, where the label's default
    // would try to detect rich text.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFont(Fonts::font(12));
    form->addSpacing(6);
    form->addWidget(m_message);
    // Spare height gathers below the message, so the sections stay together at the top.
    form->addStretch(1);
    outer->addLayout(form, 1);

    connect(&pet, &DeskCompanion::preferencesChanged, this, &PetSettings::sync);
    connect(&pet, &DeskCompanion::messageChanged, this, &PetSettings::sync);
    sync();
}

// The wardrobe takes only whether the finish is monochrome, while the card, character and focus
// sections take the finish itself. The name, route and chatter parts are given none.
void PetSettings::setFinish(VeskFinish finish)
{
    if (m_finish == finish)
        return;
    m_finish = finish;
    m_card->setFinish(finish);
    m_wardrobe->setMonochrome(finish == VeskFinish::monochrome);
    m_character->setFinish(finish);
    m_focus->setFinish(finish);
}

// Needs no comparison here, since the route section ignores a value it already has.
void PetSettings::setNotchEnabled(bool enabled)
{
    m_notchEnabled = enabled;
    m_route->setNotchEnabled(enabled);
}

void PetSettings::sync()
{
    if (!m_pet)
        return;
    // Runs on every preference or message signal, so the editor is also handed a name that has not
    // changed.
    m_name->setName(m_pet->identity().name);
    // The placeholder is the character's title, so an empty name field shows it, and it has to
    // follow each change of skin.
    m_name->setPlaceholder(skin::title(m_pet->skin()));
    const PetPersonality current = m_pet->personality();
    // Turns the value back into its position: a match on the third entry selects segment 2. With
    // no match the selection stays as it was.
    for (std::size_t i = 0; i < allPersonalities.size(); ++i)
        if (allPersonalities[i] == current)
            m_personality->setSelected(int(i));
    m_personalityLine->setText(personality::description(current));
    m_message->setText(m_pet->message().value_or(QString()));
    // The label is hidden without a message, so an empty line takes no room in the form.
    m_message->setVisible(m_pet->message().has_value());
}

} // namespace vesk
