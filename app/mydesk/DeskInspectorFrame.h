#pragma once

#include "app/mydesk/DeskSurface.h"

#include <QWidget>

#include <map>

class QCheckBox;
class QLabel;

namespace vesk {

class DeskLinkButton;
class DeskSquareButton;
class InkText;
class MyDeskView;

// The frame around the chosen surface's inspector: its title with the on/off switch, the
// inspector, the position controls of the player and the bar, the reset button and the desktop
// player's issue, whichever surface is chosen.
class DeskInspectorFrame final : public QWidget {
    Q_OBJECT

public:
    struct Nudge {
        const char* help;
        const char* symbol;
        double x;
        double y; // points, y up
        const char* direction;
    };
    static constexpr Nudge nudges[] = {
        {"Move left", "arrow.left", -24, 0, "left"},
        {"Move up", "arrow.up", 0, 24, "up"},
        {"Move down", "arrow.down", 0, -24, "down"},
        {"Move right", "arrow.right", 24, 0, "right"},
    };

    DeskInspectorFrame(MyDeskView& desk, QWidget* parent = nullptr);

    QCheckBox& toggle() const { return *m_toggle; }
    QWidget& position() const { return *m_position; }
    QWidget* inspector(DeskSurface surface) const { return m_inspectors.at(surface); }
    QLabel& issue() const { return *m_issue; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    MyDeskView& m_desk;
    InkText* m_title = nullptr;
    QCheckBox* m_toggle = nullptr;
    std::map<DeskSurface, QWidget*> m_inspectors;
    QWidget* m_position = nullptr;
    std::vector<DeskSquareButton*> m_nudges;
    DeskLinkButton* m_centre = nullptr;
    DeskLinkButton* m_reset = nullptr;
    QLabel* m_issue = nullptr;
};

} // namespace vesk
