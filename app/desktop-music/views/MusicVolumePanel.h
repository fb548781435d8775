#pragma once

#include "app/shell/readings/AudioState.h"
#include "app/intents/WidgetSoundAction.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace platform::clock {
class Clock;
}

namespace vesk {

class InkText;

// A thin level bar of a value from 0 to 1 in the primary ink.
class LevelBar : public QWidget {
    Q_OBJECT

public:
    static constexpr double thickness = 4;

    explicit LevelBar(double value = 0, QWidget* parent = nullptr);
    double value() const { return m_value; }
    void setValue(double value);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_value;
};

// The sound-output card: the level as a percentage (digits of one width) with a bar on the left, and lower, mute and raise
// on the right, in a capsule. The caller builds each control, in that order on every rebuild, and
// is told whether it can act.
class MusicVolumePanel : public QWidget {
    Q_OBJECT

public:
    struct Control {
        WidgetSoundAction action;
        QString symbol;
        QString title;
        bool enabled;
        bool operator==(const Control&) const = default;
    };
    struct Readout {
        QString text;
        QString symbol;
        bool operator==(const Readout&) const = default;
    };
    using Builder =
        std::function<QWidget*(WidgetSoundAction action, const QString& symbol, const QString& title, bool enabled)>;

    // The level's text rolls on the clock's frames as it changes.
    MusicVolumePanel(AudioState sound, std::optional<double> volume, Builder control, platform::clock::Clock& clock,
        QWidget* parent = nullptr);

    // "Muted", else "Volume" without a level, else the level's whole percent.
    static Readout readout(const AudioState& sound, std::optional<double> volume);
    static std::vector<Control> controls(const AudioState& sound);

    void setState(AudioState sound, std::optional<double> volume);
    const InkText& label() const { return *m_label; }
    // Absent without a level.
    const LevelBar* bar() const { return m_bar->isHidden() ? nullptr : m_bar; }
    const std::vector<QWidget*>& controlViews() const { return m_views; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    AudioState m_sound;
    std::optional<double> m_volume;
    Builder m_control;
    InkText* m_label;
    LevelBar* m_bar;
    QWidget* m_capsule;
    QHBoxLayout* m_controls;
    std::vector<QWidget*> m_views;
};

// The plain square face of a volume control: a 12-point symbol in a 33-point square.
class MusicVolumeIcon : public QWidget {
    Q_OBJECT

public:
    static constexpr double side = 33;

    explicit MusicVolumeIcon(const QString& icon, QWidget* parent = nullptr);
    QString icon() const { return m_icon; }
    QSize sizeHint() const override { return {int(side), int(side)}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
};

} // namespace vesk
