#pragma once

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QMenu;

namespace vesk {

class PanelServices;

// The choice of player: a picker titled "Music source" with one entry per source. Picking one asks
// the services to select it; the picker shows whatever source the services then hold.
class MusicSourceMenu final : public QWidget {
    Q_OBJECT

public:
    explicit MusicSourceMenu(PanelServices& services, QWidget* parent = nullptr);
    // The same choice inside a menu: a "Music source" submenu with the current player checked.
    static QMenu* addTo(QMenu& menu, PanelServices& services);

    // Where the surroundings already say what the picker is for.
    void setLabelHidden(bool hidden);
    QComboBox* picker() const { return m_picker; }

private:
    void sync();

    QPointer<PanelServices> m_services;
    QLabel* m_label;
    QComboBox* m_picker;
};

// The menu and, while Spotify is chosen, a caption on what it controls or that it is missing.
class MusicSourcePicker final : public QWidget {
    Q_OBJECT

public:
    explicit MusicSourcePicker(PanelServices& services, QWidget* parent = nullptr);

    MusicSourceMenu* menu() const { return m_menu; }
    QLabel* caption() const { return m_caption; }

protected:
    // The installed test is asked again whenever the view is shown.
    void showEvent(QShowEvent* event) override;

private:
    void sync();

    QPointer<PanelServices> m_services;
    MusicSourceMenu* m_menu;
    QLabel* m_caption;
};

} // namespace vesk
