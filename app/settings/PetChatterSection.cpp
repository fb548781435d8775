/*
 * Shows the pet's speech settings and today's meal, and passes presses straight to the pet. The
 * constructor makes the rows with their changing texts still empty; sync() fills them, at the end
 * of construction and again on each of four pet signals. Nothing is cached between runs, so sync()
 * can be called at any time and in any order with the signals.
 */
#include "app/settings/PetChatterSection.h"

#include "app/pet/DeskCompanion.h"
#include "app/settings/SettingsForm.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Fonts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vesk {

PetChatterSection::PetChatterSection(DeskCompanion& pet, QWidget* parent) : QWidget(parent), m_pet(&pet)
{
    setObjectName(QStringLiteral("pet-chatter"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);

    m_bubbles = settingsForm::toggle(*rows, "pet-bubbles-toggle", QStringLiteral("Speech bubbles"));
    // `clicked` comes from the user only: the pet's own value shown here never stores again.
    connect(m_bubbles, &QCheckBox::clicked, this, [this](bool on) {
        if (m_pet)
            m_pet->setBubbles(on);
    });

    m_preview = new ControlButton(QStringLiteral("Preview a message"));
    m_preview->setObjectName(QStringLiteral("pet-preview-message"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_preview);
    buttons->addStretch(1);
    rows->addLayout(buttons);
    connect(m_preview, &QAbstractButton::clicked, this, [this] {
        if (m_pet)
            m_pet->previewMessage();
    });

    m_mealValue = new QLabel;
    // Plain text keeps characters such as < in a status from being read as markup.
    m_mealValue->setTextFormat(Qt::PlainText);
    m_mealValue->setFont(Fonts::font(13));
    m_mealValue->setForegroundRole(QPalette::PlaceholderText);
    m_mealRow = settingsForm::labelledRow(*rows, QStringLiteral("Musical meal"), m_mealValue);
    m_mealRow->setObjectName(QStringLiteral("pet-meal-status"));
    m_mealRow->setAccessibleName(QStringLiteral("Musical meal"));

    // Made empty because the wording depends on the pet's personality; sync() writes it.
    m_caption = settingsForm::helpLine(*rows, QString());
    m_caption->setObjectName(QStringLiteral("pet-chatter-caption"));

    // The list compiles only while all four signals have the same signature; one with other
    // arguments needs a connect of its own.
    for (const auto changed : {&DeskCompanion::preferencesChanged, &DeskCompanion::canSpeakChanged,
             &DeskCompanion::mealStatusChanged, &DeskCompanion::bubblesEnabledChanged})
        connect(&pet, changed, this, &PetChatterSection::sync);
    sync();
}

void PetChatterSection::sync()
{
    if (!m_pet)
        return;
    m_bubbles->setChecked(m_pet->bubblesEnabled());
    // Both conditions count: with bubbles switched off the preview stays disabled even if the pet
    // could speak.
    m_preview->setEnabled(m_pet->canSpeak() && m_pet->bubblesEnabled());
    const auto meal = m_pet->mealStatus();
    // With no meal the row is hidden and both texts are cleared, so a screen reader is not left
    // with an earlier status.
    m_mealRow->setVisible(meal.has_value());
    m_mealValue->setText(meal.value_or(QString()));
    m_mealRow->setAccessibleDescription(meal.value_or(QString()));
    // The tail starts with a comma, so the personality's text and the tail read as one sentence.
    m_caption->setText(personality::chatter(m_pet->personality()) + captionTail);
}

} // namespace vesk
