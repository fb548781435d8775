#pragma once

#include "shared/design/LevelSlider.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <memory>

class QMenu;

namespace platform::clock {
class Clock;
}

namespace vesk {

class DesktopMusicButton;
class FittedLabel;
class InkText;
class VeskModel;

// The output level slider: 0 to 1 without steps (fine whole steps underneath), tinted with the
// primary ink; a press on its rail jumps there.
class DesktopMusicVolumeSlider final : public LevelSlider {
    Q_OBJECT

public:
    explicit DesktopMusicVolumeSlider(QWidget* parent = nullptr);
};

// A pop-up button of the outputs: it shows the chosen one and opens a menu that is a window of its
// own, so no host clips it.
class DesktopMusicOutputPicker final : public QAbstractButton {
    Q_OBJECT

public:
    explicit DesktopMusicOutputPicker(VeskModel& model, QWidget* parent = nullptr);
    ~DesktopMusicOutputPicker() override;

    // The chosen device's id: the current output's, or 0 without one.
    quint32 selection() const;
    QMenu& menu() const { return *m_menu; }
    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void open();

    QPointer<VeskModel> m_model;
    std::unique_ptr<QMenu> m_menu;
};

// The sound output card of the player: the level title with mute, the level slider, the output
// picker and, when the level cannot be set, a hint. Every value comes from the model on each change.
class DesktopMusicVolume final : public QWidget {
    Q_OBJECT

public:
    static inline const QString fixedVolumeHint = QStringLiteral("Use the volume controls on this output device.");

    DesktopMusicVolume(VeskModel& model, platform::clock::Clock& clock, QWidget* parent = nullptr);

    const InkText& title() const { return *m_title; }
    DesktopMusicButton& mute() const { return *m_mute; }
    DesktopMusicVolumeSlider& slider() const { return *m_slider; }
    DesktopMusicOutputPicker& picker() const { return *m_picker; }
    // Absent while the level can be set.
    const FittedLabel* hint() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<VeskModel> m_model;
    InkText* m_title;
    DesktopMusicButton* m_mute;
    DesktopMusicVolumeSlider* m_slider;
    DesktopMusicOutputPicker* m_picker;
    FittedLabel* m_hint;
    bool m_refreshing = false;
};

} // namespace vesk
