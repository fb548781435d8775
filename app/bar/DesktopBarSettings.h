#pragma once

#include "app/bar/DesktopBarModule.h"

#include <QWidget>

#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vesk {

class DesktopBarController;
class SegmentedControl;

// The sheet that sets up the Desktop Bar: on or off, mode, orientation, size, display and
// alignment, the modules and their order. Every control calls the controller, which stores the
// change at once; the sheet keeps nothing of its own and follows the controller, so a change made
// elsewhere shows at once. Its module rows are moved, not made again, when the order changes.
class DesktopBarSettings final : public QWidget {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 448;

    explicit DesktopBarSettings(DesktopBarController& bar, QWidget* parent = nullptr);

    // The module rows, in the order shown.
    std::vector<QWidget*> moduleRows() const;
    QWidget* moduleRow(DesktopBarModule module) const;

signals:
    // Done or Escape.
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row {
        QWidget* widget = nullptr;
        QLabel* symbol = nullptr;
        QToolButton* up = nullptr;
        QToolButton* down = nullptr;
        QCheckBox* toggle = nullptr;
    };

    void follow();
    Row makeRow(DesktopBarModule module);

    DesktopBarController& m_bar;
    QCheckBox* m_enabled = nullptr;
    SegmentedControl* m_mode = nullptr;
    QLabel* m_modeNote = nullptr;
    SegmentedControl* m_orientation = nullptr;
    QComboBox* m_display = nullptr;
    QComboBox* m_align = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QLabel* m_smartNote = nullptr;
    QLabel* m_issue = nullptr;
    std::map<DesktopBarModule, Row> m_rows;
};

} // namespace vesk
