#pragma once

#include "shared/NotchPreset.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;

namespace vesk {

class ControlButton;
class DeskEditHistory;
class DeskLayoutCard;
class QuickPanelController;
class VeskModel;

// The layouts: the whole current desk saved as a named notch layout, the three ready-made layouts
// and the saved ones applied (through the whole-desk undo history when one is given), a saved one
// updated, renamed or deleted, and the current desk carried to another computer as a layout file.
// Embedded on the dashboard's Layouts page, or stand-alone as a sheet with Done. It stores nothing
// itself: the layouts are the notch panel's, their desks its desk scene library's.
class DeskLayoutsView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 640;
    static constexpr int sheetInset = 24;
    static constexpr int cardsHeight = 390; // the most the stand-alone sheet's cards take
    static inline const QString proposedFileName = QStringLiteral("Tallowmere Desk.json");
    static inline const QString fileFilter = QStringLiteral("Tallowmere layout (*.json)");

    DeskLayoutsView(VeskModel& model, QuickPanelController& panel, bool embedded, DeskEditHistory* history,
        QWidget* parent = nullptr);
    ~DeskLayoutsView() override;

    bool embedded() const { return m_embedded; }
    const std::optional<QString>& message() const { return m_message; }
    // The save form, shown under its button while saving.
    QFrame& saveForm() const { return *m_saveForm; }

    // What the file panels' choices run.
    void importFrom(const QString& path);
    void exportTo(const QString& path, const QByteArray& bytes);

signals:
    // Done, or Escape, in the stand-alone sheet.
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void applyColors();
    void setMessage(const QString& text);
    void openSaveForm();
    void save();
    void use(const NotchPreset& preset);
    void startRenaming(const NotchPreset& preset);
    void rename();
    void confirmDelete(const NotchPreset& preset);
    void chooseImport();
    void exportCurrent();
    DeskLayoutCard* card(const NotchPreset& preset, bool saved);

    VeskModel& m_model;
    QuickPanelController& m_panel;
    const bool m_embedded;
    QPointer<DeskEditHistory> m_history;

    std::optional<QString> m_message;
    std::optional<QString> m_renaming;

    ControlButton* m_saveButton = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_cards = nullptr;
    QGridLayout* m_builtIn = nullptr;
    QLabel* m_savedHeading = nullptr;
    QWidget* m_savedGrid = nullptr;
    QGridLayout* m_saved = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptySymbol = nullptr;
    std::map<QString, DeskLayoutCard*> m_cardsByID;
    QWidget* m_renameRow = nullptr;
    QLineEdit* m_renameField = nullptr;
    ControlButton* m_renameButton = nullptr;
    QLabel* m_messageLine = nullptr;
    QFrame* m_saveForm = nullptr;
    QLineEdit* m_nameField = nullptr;
    ControlButton* m_confirm = nullptr;
    QPointer<QMessageBox> m_deleting;
    std::vector<QLabel*> m_secondaryLabels;
    bool m_followsEnvironment = false;
};

} // namespace vesk
