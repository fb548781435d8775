#pragma once

#include <QObject>
#include <QPointer>

class QActionGroup;
class QMenu;

namespace vesk {

class NotchLayouts;

// The notch layouts as a picker in a menu: each layout by name, then "Manual Layout", the selected
// one checked; choosing one selects it by hand.
class NotchPresetPicker final : public QObject {
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Layout");
    static inline const QString manualTitle = QStringLiteral("Manual Layout");

    // Fills `menu` now and again each time it is about to show or the layouts change.
    NotchPresetPicker(NotchLayouts& layouts, QMenu& menu);

private:
    void rebuild();

    QPointer<NotchLayouts> m_layouts;
    QMenu& m_menu;
    QActionGroup* m_group = nullptr;
};

} // namespace vesk
