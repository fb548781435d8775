#pragma once

#include "shared/Module.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <map>

class QCheckBox;
class QComboBox;

class QLabel;

namespace vesk {

class ControlButton;
class DeskDisclosure;
class MyDeskView;
class SegmentedControl;

// The notch's inspector: the display it lives on, its instruments, its background and, under
// "More options", hover, glances and the artwork style. The background is no part of the desk:
// its style, tint and picture change at once, without a desk change; the rest is one change each.
class NotchInspector final : public QWidget {
    Q_OBJECT

public:
    NotchInspector(MyDeskView& desk, QWidget* parent = nullptr);

    QComboBox& display() const { return *m_display; }
    QCheckBox& module(Module module) const { return *m_modules.at(module); }
    SegmentedControl& backdrop() const { return *m_backdrop; }
    QWidget& swatches() const { return *m_swatches; }
    ControlButton& choosePicture() const { return *m_choose; }
    QLabel& glassCaption() const { return *m_glass; }
    DeskDisclosure& more() const { return *m_more; }
    QCheckBox& hover() const { return *m_hover; }
    QCheckBox& glances() const { return *m_glances; }
    QComboBox& artwork() const { return *m_artwork; }
    // The picture chooser while it is open.
    QFileDialog* chooser() const { return m_chooser; }

private:
    void follow();
    void openChooser();

    MyDeskView& m_desk;
    QComboBox* m_display = nullptr;
    std::map<Module, QCheckBox*> m_modules;
    SegmentedControl* m_backdrop = nullptr;
    QWidget* m_swatches = nullptr;
    ControlButton* m_choose = nullptr;
    QLabel* m_glass = nullptr;
    DeskDisclosure* m_more = nullptr;
    QCheckBox* m_hover = nullptr;
    QCheckBox* m_glances = nullptr;
    QComboBox* m_artwork = nullptr;
    QPointer<QFileDialog> m_chooser;
};

} // namespace vesk
