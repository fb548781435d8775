#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace vesk {

class InkText;

// A slim pill that says whether the player is playing, with the caller's wave at its end. The label
// keeps its whole width; the spacer and the wave give way first.
class MusicPlaybackStrip : public QWidget {
    Q_OBJECT

public:
    using Builder = std::function<QWidget*()>;

    static constexpr double stripHeight = 25;
    static constexpr double cornerRadius = 6;

    MusicPlaybackStrip(bool playing, Builder wave, QWidget* parent = nullptr);

    bool playing() const { return m_playing; }
    void setPlaying(bool playing);
    const InkText& label() const { return *m_label; }
    QWidget* wave() const { return m_wave; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_playing;
    InkText* m_label;
    QWidget* m_wave = nullptr;
};

} // namespace vesk
