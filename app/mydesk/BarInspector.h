#pragma once

#include "app/bar/DesktopBarModule.h"

#include <QWidget>

#include <map>

class QComboBox;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace vesk {

class DeskDisclosure;
class DeskLinkButton;
class DeskSquareButton;
class DesktopBarScaleControl;
class MyDeskView;
class SegmentedControl;

// The Desktop Bar's inspector: orientation, size, its instruments in order, and under "More
// options" its mode and display. Every edit is one desk change; a size drag is one in all.
class BarInspector final : public QWidget {
    Q_OBJECT

public:
    BarInspector(MyDeskView& desk, QWidget* parent = nullptr);

    struct Row {
        QWidget* row = nullptr;
        DeskSquareButton* remove = nullptr;
        DeskSquareButton* earlier = nullptr;
        DeskSquareButton* later = nullptr;
    };
    const Row& row(DesktopBarModule module) const { return m_rows.at(module); }
    SegmentedControl& orientation() const { return *m_orientation; }
    DesktopBarScaleControl& size() const { return *m_size; }
    QToolButton& addButton() const { return *m_add; }
    QMenu& addMenu() const { return *m_addMenu; }
    DeskDisclosure& more() const { return *m_more; }
    SegmentedControl& mode() const { return *m_mode; }
    QComboBox& display() const { return *m_display; }
    DeskLinkButton& behavior() const { return *m_behavior; }

private:
    void makeRow(DesktopBarModule module);
    void follow();

    MyDeskView& m_desk;
    SegmentedControl* m_orientation = nullptr;
    DesktopBarScaleControl* m_size = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::map<DesktopBarModule, Row> m_rows;
    QToolButton* m_add = nullptr;
    QMenu* m_addMenu = nullptr;
    DeskDisclosure* m_more = nullptr;
    SegmentedControl* m_mode = nullptr;
    QComboBox* m_display = nullptr;
    DeskLinkButton* m_behavior = nullptr;
};

} // namespace vesk
