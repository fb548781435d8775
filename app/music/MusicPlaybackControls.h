#pragma once

#include "app/music/MusicRepeatMode.h"
#include "shared/MusicSource.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace platform::clock {
class Clock;
}

namespace vesk {

class PanelServices;

// One transport button: a symbol in a filled, ringed circle (previous, play/pause, next), or a plain
// symbol whose whole frame takes clicks (shuffle, repeat).
class MusicControlButton final : public QAbstractButton {
    Q_OBJECT

public:
    enum class Face { primary, secondary, plain };
    // `frame` is the circle's square for the circled faces.
    MusicControlButton(Face face, QSize frame, double symbolSize, QWidget* parent = nullptr);

    Face face() const { return m_face; }
    void setSymbol(const QString& name);
    QString symbol() const { return m_symbol; }
    // A plain symbol in the finish's accent colour rather than the secondary ink.
    void setAccented(bool on);
    bool accented() const { return m_accented; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Face m_face;
    QSize m_frame;
    double m_symbolSize;
    QString m_symbol;
    bool m_accented = false;
};

// The transport row under the track: [shuffle] previous, play/pause, next [repeat]. It shows the
// panel services' reading and sends every press to them; it keeps nothing of its own. The buttons'
// identifiers join `identifier` and their key with "-". The row is disabled while a command runs.
class MusicPlaybackControls final : public QWidget {
    Q_OBJECT

public:
    MusicPlaybackControls(PanelServices& services, platform::clock::Clock& clock, bool extra, bool small,
        const QString& identifier = QStringLiteral("music"), QWidget* parent = nullptr);

    // The mode a repeat press asks for: Spotify's repeat is a plain on/off, Music cycles.
    static MusicRepeatMode repeatTarget(MusicSource source, MusicRepeatMode mode);
    // "Repeat off · Set repeat all".
    static QString repeatTooltip(MusicSource source, MusicRepeatMode mode);

    MusicControlButton& shuffle() const { return *m_shuffle; }
    MusicControlButton& previous() const { return *m_previous; }
    MusicControlButton& toggle() const { return *m_toggle; }
    MusicControlButton& next() const { return *m_next; }
    MusicControlButton& repeat() const { return *m_repeat; }

private:
    MusicControlButton* control(const QString& symbol, const QString& name, const QString& key, bool primary);
    MusicControlButton* plain(const QString& key);
    void follow();

    QPointer<PanelServices> m_services;
    platform::clock::Clock& m_clock;
    bool m_extra;
    bool m_small;
    QString m_identifier;
    MusicControlButton* m_shuffle;
    MusicControlButton* m_previous;
    MusicControlButton* m_toggle;
    MusicControlButton* m_next;
    MusicControlButton* m_repeat;
};

} // namespace vesk
