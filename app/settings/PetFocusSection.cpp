/*
 * Shows how the pet behaves in a focus session and offers the two actions that belong to it. The
 * session's end time decides the status row: sync() shows the row and redraws its text and symbol
 * only when the pet reports an end. The switch and the preview go to the pet, while opening the
 * focus controls goes through a callback given by the owner of this section. Five pet signals and
 * a change of finish lead back to sync().
 */
#include "app/settings/PetFocusSection.h"

#include "app/pet/DeskCompanion.h"
#include "app/settings/SettingsForm.h"
#include "shared/TileDates.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Fonts.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk {

// Either callback may be empty: the open button then does nothing, and the end time is written
// with the current calendar context.
PetFocusSection::PetFocusSection(DeskCompanion& pet, VeskFinish finish, std::function<void()> openFocus,
    std::function<CalendarContext()> calendar, QWidget* parent)
    : QWidget(parent), m_pet(&pet), m_finish(finish), m_openFocus(std::move(openFocus)), m_calendar(std::move(calendar))
{
    setObjectName(QStringLiteral("pet-focus"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);

    m_buddy = settingsForm::toggle(*rows, "pet-focus-buddy", QStringLiteral("Keep me company during focus"));
    connect(m_buddy, &QCheckBox::clicked, this, [this](bool on) {
        if (m_pet)
            m_pet->setFocusBuddy(on);
    });

    m_status = new QWidget;
    m_status->setObjectName(QStringLiteral("pet-focus-status"));
    auto* status = new QHBoxLayout(m_status);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(6);
    m_symbol = new QLabel;
    m_statusText = new QLabel;
    m_statusText->setTextFormat(Qt::PlainText);
    m_statusText->setFont(Fonts::font(13));
    status->addWidget(m_symbol);
    status->addWidget(m_statusText, 1);
    rows->addWidget(m_status);

    settingsForm::helpLine(*rows, caption);

    m_open = new ControlButton(QStringLiteral("Open Focus controls"));
    m_open->setObjectName(QStringLiteral("pet-open-focus"));
    m_preview = new ControlButton(QStringLiteral("Preview celebration"));
    m_preview->setObjectName(QStringLiteral("pet-preview-celebration"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_open);
    buttons->addStretch(1);
    buttons->addWidget(m_preview);
    rows->addLayout(buttons);
    connect(m_open, &QAbstractButton::clicked, this, [this] {
        if (m_openFocus)
            m_openFocus();
    });
    connect(m_preview, &QAbstractButton::clicked, this, [this] {
        if (m_pet)
            m_pet->previewCelebration();
    });

    settingsForm::helpLine(*rows, previewCaption);

    // These signals share one signature, which the list needs. They are several because the status
    // row and the preview button depend on different pet values, and sync() simply reads them all
    // again.
    for (const auto changed : {&DeskCompanion::preferencesChanged, &DeskCompanion::enabledChanged,
             &DeskCompanion::focusingChanged, &DeskCompanion::focusEndChanged, &DeskCompanion::focusBuddyChanged})
        connect(&pet, changed, this, &PetFocusSection::sync);
    sync();
}

// The finish only colours the headphones symbol. If no session is on, the new value is kept and
// used when the row next appears.
void PetFocusSection::setFinish(VeskFinish finish)
{
    if (m_finish == finish)
        return;
    m_finish = finish;
    sync();
}

void PetFocusSection::sync()
{
    if (!m_pet)
        return;
    m_buddy->setChecked(m_pet->focusBuddy());
    // Read once, so that the row's visibility and its text come from the same answer.
    const auto end = m_pet->focusEnd();
    m_status->setVisible(end.has_value());
    if (end) {
        // The locale's own hours and minutes: its short time format shows seconds in some locales.
        const CalendarContext calendar = m_calendar ? m_calendar() : CalendarContext::current();
        m_statusText->setText(QStringLiteral("Quiet until ") + TileDates::format(*end, "jmm", calendar));
        // The tint depends on both the finish and the light or dark scheme around this widget, so
        // it is worked out at each sync while a session is on, and not stored.
        const QColor tint = accent(m_finish, ViewEnvironment::of(this).scheme);
        m_symbol->setPixmap(Symbols::pixmap(QStringLiteral("headphones"), 15, tint, QFont::Normal, 2));
    }
    // The preview needs a pet that is switched on, awake and not in a focus session; one failing
    // condition disables the button.
    m_preview->setEnabled(m_pet->enabled() && !m_pet->napping() && !m_pet->focusing());
}

} // namespace vesk
