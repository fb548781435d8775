#pragma once

#include "app/music/MusicAppearance.h"
#include "platform/clock/Clock.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

namespace vesk {

class Animator;
class NativeMusicRecord;

// The cover of the current track: a rounded picture that slowly breathes while music plays, or the
// vinyl record. The bytes are decoded once per change, and each new cover cross-fades with the old
// one. Nothing is scheduled on the clock while nothing moves.
class MusicArtworkView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double fadeDuration = 0.26;
    static constexpr double frameInterval = 0.05; // at most 20 drawings a second
    static constexpr double coastDuration = 1.4;

    explicit MusicArtworkView(platform::clock::Clock& clock, QWidget* parent = nullptr);
    ~MusicArtworkView() override;

    void setData(const std::optional<QByteArray>& data);
    void setAppearance(const MusicAppearance& appearance);
    void setFrame(double width, double height);
    void setCornerRadius(double radius);
    void setPlaying(bool playing);
    // Whether the view's window is on screen; nothing moves while it is not.
    void setOnScreen(bool onScreen);

    const std::optional<QByteArray>& data() const { return m_data; }
    const MusicAppearance& appearance() const { return m_appearance; }
    double cornerRadius() const { return m_cornerRadius; }
    bool playing() const { return m_playing; }
    bool onScreen() const { return m_onScreen; }

    // Playing, on screen, allowed to move, motion not reduced, and a cover present.
    bool animates() const;
    // The cover runs on for a moment after it stopped animating.
    bool coasting() const { return m_coasting; }
    // Counts the decodes; 0 before the first.
    int coverID() const { return m_coverID; }
    const QImage* decodedImage() const { return m_image.isNull() ? nullptr : &m_image; }
    // How far the cross-fade to the current picture has come (1 when settled).
    double fade() const { return m_fade; }
    // The breathing scale of the last drawing.
    double scale() const { return m_scale; }
    bool timelineRunning() const { return m_timeline.active(); }
    // How many drawings the timeline has asked for.
    int timelineEntries() const { return m_entries; }
    // The record, in the vinyl style.
    NativeMusicRecord* record() const { return m_record; }

    // The scale at `t` seconds since the reference date: 1 to 1.05, one breath in 2π/0.45 s.
    static double breathingScale(double t);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void decode();
    void follow();
    void watchEnvironment();
    void restartCoast();
    void updateTimeline();
    void tick(double uptime);
    void updateRecord();
    bool reduceMotion() const;
    void paintPicture(QPainter& painter, const QImage& image, const QRectF& frame) const;

    platform::clock::Clock& m_clock;
    std::unique_ptr<Animator> m_animator;
    std::optional<QByteArray> m_data;
    MusicAppearance m_appearance;
    double m_width = 0;
    double m_height = 0;
    double m_cornerRadius = 0;
    bool m_playing = false;
    bool m_onScreen = false;

    bool m_decoded = false;
    QImage m_image;
    QImage m_previous;
    int m_coverID = 0;
    double m_fade = 1;
    int m_fadeRun = 0;

    std::optional<bool> m_lastAnimates; // none until first followed
    bool m_coasting = false;
    platform::clock::Handle m_coast;

    platform::clock::Handle m_timeline;
    std::optional<double> m_lastEntry;
    double m_scale = 1;
    int m_entries = 0;

    NativeMusicRecord* m_record = nullptr;
};

} // namespace vesk
