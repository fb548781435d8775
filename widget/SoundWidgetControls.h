#pragma once

#include "app/shell/readings/AudioState.h"
#include "platform/ipc/Messages.h"
#include "widget/WidgetChassis.h"

#include <QWidget>

class QAbstractButton;

namespace vesk {

class WidgetIntentButton;

// The volume down, mute and volume up buttons of the sound widgets, each running the sound intent.
class SoundWidgetControls final : public QWidget {
    Q_OBJECT

public:
    static constexpr double spacing = 8;

    explicit SoundWidgetControls(QWidget* parent = nullptr);

    void setSound(const AudioState& sound, const WidgetLook& look);

    WidgetIntentButton& lower() const { return *m_lower; }
    WidgetIntentButton& mute() const { return *m_mute; }
    WidgetIntentButton& raise() const { return *m_raise; }

    // Mute is offered only where the sound intent can toggle it: settable and its state known.
    static bool muteEnabled(const AudioState& sound);

    QSize sizeHint() const override;

signals:
    void intentRequested(const platform::ipc::IntentRequest& intent, QAbstractButton* button);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    WidgetIntentButton* m_lower;
    WidgetIntentButton* m_mute;
    WidgetIntentButton* m_raise;
};

} // namespace vesk
