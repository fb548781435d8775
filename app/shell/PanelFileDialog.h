#pragma once

#include <QString>

class QFileDialog;

namespace platform::defaults {
class Defaults;
}

namespace vesk {

// What a file dialog opened from the notch panel or the dashboard needs to be usable: Qt's own
// dialog, it stands
// above the panel (a floating window, above ordinary ones), starts in the folder the last such
// dialog was left in (the home folder at first), and is wide enough that the size, kind and date
// columns of Qt's own dialog read whole. Main thread only.
class PanelFileDialog final {
public:
    // Applies all of it to a dialog about to be shown, after its own options; a caller with a folder
    // of its own sets it afterwards. An accepted dialog leaves its folder for the next one.
    static void prepare(QFileDialog& dialog, platform::defaults::Defaults& defaults);

    // The folder the next dialog starts in: the stored one while it exists, else the home folder.
    static QString startFolder(const platform::defaults::Defaults& defaults);

    static inline const QString folderKey = QStringLiteral("vesk-file-dialog-folder");

    // Wide enough for the name and the other three columns beside it.
    static constexpr int minimumWidth = 760;
    static constexpr int minimumHeight = 460;
};

} // namespace vesk
