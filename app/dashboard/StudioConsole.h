#pragma once

#include "app/music/MusicAccess.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedLayout;

namespace platform::clock {
class Clock;
}
namespace platform::windows {
class Windows;
}

namespace vesk {

class ControlButton;
class Dial;
class FittedLabel;
class MusicTile;
class MusicWindowVisibility;
class VeskModel;

// The dashboard's sound console in the dark chassis: the music source on the left (the playing
// tile, or the listening room with its grille and a play button or the player's connection prompt),
// a thin rule, and the output's dial with the device's name on the right. It keeps nothing but
// whether its window is really seen, which every tile it shows follows; the views are made once and
// follow the model and its services. Main thread only.
class StudioConsole final : public QWidget {
    Q_OBJECT

public:
    // Which body the source side shows.
    enum class Body { playing, playButton, prompt };
    static Body bodyFor(MusicAccess access, bool titlePresent);

    static constexpr double outputWidth = 135;
    static constexpr double dialSize = 102;

    // Without `windows` the console counts as seen while it is shown.
    StudioConsole(VeskModel& model, platform::clock::Clock& clock, platform::windows::Windows* windows,
        QWidget* parent = nullptr);

    Body body() const { return m_body; }
    bool windowVisible() const { return m_visible; }

    MusicTile* studioTile() const { return m_studioTile; }
    MusicTile* promptTile() const { return m_promptTile; }
    ControlButton* playButton() const { return m_play; }
    FittedLabel* notice() const { return m_notice; }
    Dial* dial() const { return m_dial; }
    // The device line's whole text (its tooltip carries the name).
    QString deviceText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeSource(platform::clock::Clock& clock);
    QWidget* makeOutput();
    void followSource();
    void followOutput();
    void setWindowVisible(bool visible);

    QPointer<VeskModel> m_model;
    bool m_visible = false;
    Body m_body = Body::prompt;
    MusicWindowVisibility* m_probe = nullptr;

    QStackedLayout* m_bodies = nullptr;
    MusicTile* m_studioTile = nullptr;
    QWidget* m_room = nullptr;
    ControlButton* m_play = nullptr;
    FittedLabel* m_notice = nullptr;
    MusicTile* m_promptTile = nullptr;

    Dial* m_dial = nullptr;
    QWidget* m_device = nullptr;
};

} // namespace vesk
