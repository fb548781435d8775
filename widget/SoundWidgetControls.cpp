/*
 * Shows three buttons in a row and passes their requests on through a single signal. The
 * constructor gives them just object names; setSound() supplies symbols, labels, intents and
 * enabled states, so call it before showing the row and again whenever the sound state changes. A
 * press changes no state here.
 */
#include "widget/SoundWidgetControls.h"

#include "app/intents/WidgetSoundIntent.h"
#include "widget/WidgetIntentButton.h"

namespace vesk {

namespace {

platform::ipc::IntentRequest soundIntent(WidgetSoundAction action)
{
    return {WidgetSoundIntent::name, WidgetSoundIntent(action).args()};
}

} // namespace

SoundWidgetControls::SoundWidgetControls(QWidget* parent)
    : QWidget(parent),
      m_lower(new WidgetIntentButton(QStringLiteral("widget-sound-lower"), this)),
      m_mute(new WidgetIntentButton(QStringLiteral("widget-sound-mute"), this)),
      m_raise(new WidgetIntentButton(QStringLiteral("widget-sound-raise"), this))
{
    setObjectName(QStringLiteral("widget-sound-controls"));
    // Signal to signal, so the intent and the button that raised it reach listeners unchanged.
    for (WidgetIntentButton* button : {m_lower, m_mute, m_raise})
        connect(button, &WidgetIntentButton::intentRequested, this, &SoundWidgetControls::intentRequested);
}

bool SoundWidgetControls::muteEnabled(const AudioState& sound)
{
    return sound.muteAdjustable && sound.muted.has_value();
}

void SoundWidgetControls::setSound(const AudioState& sound, const WidgetLook& look)
{
    // An unknown mute state is drawn as not muted, with the label Mute Output, and muteEnabled()
    // then disables the button.
    const bool muted = sound.muted.value_or(false);
    m_lower->set(QStringLiteral("minus"), QStringLiteral("Lower Volume"), soundIntent(WidgetSoundAction::lower), look);
    m_mute->set(muted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill"),
        muted ? QStringLiteral("Unmute Output") : QStringLiteral("Mute Output"), soundIntent(WidgetSoundAction::mute),
        look);
    m_raise->set(QStringLiteral("plus"), QStringLiteral("Raise Volume"), soundIntent(WidgetSoundAction::raise), look);
    // Volume and mute are enabled separately, so an output with a fixed volume can still offer
    // mute.
    m_lower->setEnabled(sound.adjustable);
    m_mute->setEnabled(muteEnabled(sound));
    m_raise->setEnabled(sound.adjustable);
}

QSize SoundWidgetControls::sizeHint() const
{
    const QSize button = m_lower->sizeHint();
    // Three buttons and the two gaps between them: a button 24 wide gives 3 * 24 + 2 * 8 = 88.
    return {3 * button.width() + 2 * int(spacing), button.height()};
}

void SoundWidgetControls::resizeEvent(QResizeEvent*)
{
    const QSize button = m_lower->sizeHint();
    const int y = (height() - button.height()) / 2;
    // The row starts at the left edge and any extra width stays on the right. Buttons 24 wide sit
    // at 0, 32 and 64.
    int x = 0;
    for (WidgetIntentButton* b : {m_lower, m_mute, m_raise}) {
        b->setGeometry(QRect(QPoint(x, y), button));
        x += button.width() + int(spacing);
    }
}

} // namespace vesk
