#pragma once

#include <QFileDialog>
#include <QObject>
#include <QPointer>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

class VeskModel;

// The folder chooser of the dashboard's storage section: one free-standing, non-modal panel at a
// time, opened when the model's `chooseFolder` is called and brought to the front on a second call;
// the folder the user confirms is scanned by the model.
class FolderChooser final : public QObject {
    Q_OBJECT

public:
    FolderChooser(VeskModel& model, platform::defaults::Defaults& defaults, QObject* parent = nullptr);
    ~FolderChooser() override;

    // The open panel, or null.
    QFileDialog* panel() const { return m_panel; }

private:
    void open();

    QPointer<VeskModel> m_model;
    platform::defaults::Defaults& m_defaults;
    QPointer<QFileDialog> m_panel;
};

} // namespace vesk
