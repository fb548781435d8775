#pragma once

#include "shared/Module.h"

#include <QWidget>

#include <array>

class QAbstractButton;
class QComboBox;
class QLabel;

namespace vesk {

class Dial;
class MyDeskView;

// The overview's four dials on My Desk: a picker per slot behind "Choose dials" (each choice one
// desk change) and a tile per dial that opens its module.
class OverviewDials final : public QWidget {
    Q_OBJECT

public:
    OverviewDials(MyDeskView& desk, QWidget* parent = nullptr);

    QAbstractButton& customize() const { return *m_customize; }
    QWidget& picker() const { return *m_picker; }
    QComboBox& slot(int index) const { return *m_slots.at(std::size_t(index)); }
    QAbstractButton& tile(int index) const { return *m_tiles.at(std::size_t(index)).button; }
    Dial* dial(int index) const { return m_tiles.at(std::size_t(index)).dial; }

private:
    struct Tile {
        QAbstractButton* button = nullptr;
        Dial* dial = nullptr;
        QLabel* title = nullptr;
        Module module = Module::overview;
    };
    void follow();
    void followReadings();

    MyDeskView& m_desk;
    QAbstractButton* m_customize = nullptr;
    QWidget* m_picker = nullptr;
    std::array<QComboBox*, 4> m_slots{};
    std::array<Tile, 4> m_tiles{};
};

} // namespace vesk
