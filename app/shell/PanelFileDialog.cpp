#include "app/shell/PanelFileDialog.h"

#include "platform/defaults/Defaults.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace vesk {

QString PanelFileDialog::startFolder(const platform::defaults::Defaults& defaults)
{
    const QString last = defaults.text(folderKey).value_or(QString());
    if (!last.isEmpty() && QDir::isAbsolutePath(last) && QDir(last).exists())
        return last;
    return QDir::homePath();
}

void PanelFileDialog::prepare(QFileDialog& dialog, platform::defaults::Defaults& defaults)
{
    // Qt's own dialog: the desktop's would take none of what follows.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The panel floats above ordinary windows; a dialog it opens must stand with it or be hidden.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Without a folder Qt starts in the working directory, which means nothing to the user.
    dialog.setDirectory(startFolder(defaults));
    dialog.resize(std::max(dialog.width(), minimumWidth), std::max(dialog.height(), minimumHeight));
    // The name takes what is left; the other columns are as wide as what they show.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    QObject::connect(&dialog, &QFileDialog::finished, &dialog, [&dialog, &defaults](int result) {
        if (result == QDialog::Accepted)
            defaults.setText(folderKey, dialog.directory().absolutePath());
    });
}

} // namespace vesk
