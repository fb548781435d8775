#pragma once

#include "app/mydesk/DeskSurface.h"
#include "shared/Module.h"

#include <QWidget>

namespace vesk {

class DesktopMusicController;
class QuickPanelController;
class VeskModel;

// The Library of what can be put on the desk. Today it lists nothing, so it never asks to edit a desk item or open a module.
class DeskLibraryView final : public QWidget {
    Q_OBJECT

public:
    DeskLibraryView(
        VeskModel& model, QuickPanelController& panel, DesktopMusicController& player, QWidget* parent = nullptr);

signals:
    // The user asks to edit a desk item already on the desk.
    void edit(DeskSurface surface);
    // The user opens an instrument's section.
    void open(Module module);
};

} // namespace vesk
