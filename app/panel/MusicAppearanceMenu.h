#pragma once

#include "app/desktop-music/DesktopMusicLayout.h"
#include "app/music/MusicAppearance.h"

#include <QPointer>
#include <QToolButton>

#include <functional>
#include <optional>

class QMenu;

namespace vesk {

class PanelServices;

// The "Music Appearance" menu button of a music surface: the player, placing the desktop player,
// its layout, the look of the artwork and the bars, and the song actions. The menu is made afresh
// each time it opens, from what the services hold then. Main thread only.
class MusicAppearanceMenu final : public QToolButton {
    Q_OBJECT

public:
    // Two-way: reads the desktop player's layout and applies a chosen one.
    struct LayoutBinding {
        std::function<DesktopMusicLayout()> get;
        std::function<void(DesktopMusicLayout)> set;
    };

    static inline const QString placeTitle = QStringLiteral("Place Live Music on This Display");

    MusicAppearanceMenu(PanelServices& services, MusicSurface surface, std::optional<QString> title = std::nullopt,
        std::optional<LayoutBinding> layout = std::nullopt, std::function<void()> placeOnDesktop = {},
        std::function<void()> engage = {}, QWidget* parent = nullptr);
    ~MusicAppearanceMenu() override;

    MusicSurface surface() const { return m_surface; }
    // Fills the menu with the items for the current state; runs before the menu shows.
    void populate();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Runs `engage`, then writes the current look with `change` applied.
    void write(const std::function<void(MusicAppearance&)>& change);
    void addLook(QMenu& menu, const MusicAppearance& look);
    void addSongActions(QMenu& menu);

    QPointer<PanelServices> m_services;
    MusicSurface m_surface;
    std::optional<QString> m_title;
    std::optional<LayoutBinding> m_layout;
    std::function<void()> m_placeOnDesktop;
    std::function<void()> m_engage;
    QMenu* m_menu;
};

} // namespace vesk
