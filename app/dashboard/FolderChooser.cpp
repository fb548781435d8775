/*
 * Answers the model's request for a folder with a single non-modal file dialog, and hands the
 * confirmed folder back to the model's scan. m_panel tells whether a dialog is open.
 */
#include "app/dashboard/FolderChooser.h"

#include "app/shell/PanelFileDialog.h"
#include "app/shell/VeskModel.h"

#include <QFileDialog>

namespace vesk {

FolderChooser::FolderChooser(VeskModel& model, platform::defaults::Defaults& defaults, QObject* parent)
    : QObject(parent), m_model(&model), m_defaults(defaults)
{
    connect(&model, &VeskModel::folderChooserRequested, this, &FolderChooser::open);
}

FolderChooser::~FolderChooser()
{
    // The dialog has no parent, so it has to be deleted here if still open. After it closed by
    // itself the pointer is null and the delete does nothing.
    delete m_panel.data();
}

void FolderChooser::open()
{
    if (m_panel) {
        m_panel->raise();
        m_panel->activateWindow();
        return;
    }
    auto* panel = new QFileDialog(nullptr, QStringLiteral("Choose a folder to analyze"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Analyze"));
    panel->setWindowModality(Qt::NonModal);
    PanelFileDialog::prepare(*panel, m_defaults);
    m_panel = panel;
    QPointer<FolderChooser> self(this);
    QPointer<QFileDialog> weakPanel(panel);
    connect(panel, &QFileDialog::finished, this, [self, weakPanel](int result) {
        if (!self)
            return;
        // Cleared at once, since WA_DeleteOnClose destroys the dialog only later; a request in
        // between then opens a new one instead of raising a closing one.
        self->m_panel = nullptr;
        if (result != QDialog::Accepted || !weakPanel || !self->m_model)
            return;
        const QList<QUrl> urls = weakPanel->selectedUrls();
        if (!urls.isEmpty())
            self->m_model->scan(urls.front());
    });
    panel->show(); // open() would make it window-modal
}

} // namespace vesk
