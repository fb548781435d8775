#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace vesk {

class ControlButton;
class DeskDisclosure;
class MyDeskView;
struct MusicAppearance;
class SegmentedControl;

// The desktop player's inspector: its layout, its size and, under "More options", its look; the
// way to connect a music player while none is. Every edit is one desk change.
class MusicInspector final : public QWidget {
    Q_OBJECT

public:
    static constexpr double sizes[] = {0.8, 1.0, 1.2};

    MusicInspector(MyDeskView& desk, QWidget* parent = nullptr);

    // The size picker's segment of a factor, none for one between them.
    static std::optional<int> sizeSegment(double scale);

    QComboBox& layoutPicker() const { return *m_layout; }
    SegmentedControl& sizePicker() const { return *m_size; }
    DeskDisclosure& more() const { return *m_more; }
    QComboBox& artwork() const { return *m_artwork; }
    QCheckBox& moving() const { return *m_moving; }
    QCheckBox& extras() const { return *m_extras; }
    QComboBox& visualizer() const { return *m_visualizer; }
    ControlButton& connectButton() const { return *m_connect; }
    QLabel& connectCaption() const { return *m_connectCaption; }

private:
    void follow();
    // A look edit: the desktop look as it is when the change runs, with one field replaced.
    void editLook(const std::function<void(MusicAppearance&)>& change);

    MyDeskView& m_desk;
    QComboBox* m_layout = nullptr;
    SegmentedControl* m_size = nullptr;
    DeskDisclosure* m_more = nullptr;
    QWidget* m_artworkRow = nullptr;
    QComboBox* m_artwork = nullptr;
    QCheckBox* m_moving = nullptr;
    QCheckBox* m_extras = nullptr;
    QComboBox* m_visualizer = nullptr;
    ControlButton* m_connect = nullptr;
    QLabel* m_connectCaption = nullptr;
};

} // namespace vesk
