#pragma once

#include "app/dashboard/DeskStarter.h"
#include "platform/clock/Clock.h"

#include <QWidget>

#include <array>
#include <map>

namespace vesk {

class Dial;
class MusicPresentationPreview;
class VeskModel;

// A starter's desk as a miniature, always in the dark scheme: the top strip with the time, the
// notch with the starter's modules, three of its dials, the player or the focus card, the Desktop
// Bar and the "SETUP PREVIEW" label. It takes no clicks and reads as one element.
class DeskSetupPreview final : public QWidget {
    Q_OBJECT

public:
    static constexpr int previewWidth = 648;
    static constexpr int previewHeight = 225;
    static constexpr int shownDials = 3;

    DeskSetupPreview(VeskModel& model, platform::clock::Clock& clock, QWidget* parent = nullptr);
    ~DeskSetupPreview() override;

    DeskStarter starter() const { return m_starter; }
    void setStarter(DeskStarter starter);

    // The symbols of the starter's Desktop Bar entries, in order.
    static std::vector<QString> barSymbols(DeskStarter starter);
    // "<title> desk preview. <detail>"
    static QString accessibleText(DeskStarter starter);

    // The parts as laid out now, in the preview's coordinates; empty when not shown.
    QRectF notchFrame() const;
    QRectF dialTrayFrame() const;
    QRectF playerFrame() const;
    QRectF focusCardFrame() const;
    QRectF barFrame() const;
    // The chosen starter's dials; each starter keeps its own.
    const std::array<Dial*, shownDials>& dials() const { return m_dials.at(m_starter); }
    MusicPresentationPreview& player() const { return *m_player; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void readDials();
    void scheduleMinute();

    VeskModel& m_model;
    platform::clock::Clock& m_clock;
    DeskStarter m_starter = DeskStarter::music;
    std::map<DeskStarter, std::array<Dial*, shownDials>> m_dials;
    MusicPresentationPreview* m_player = nullptr;
    platform::clock::Handle m_minute;
};

} // namespace vesk
