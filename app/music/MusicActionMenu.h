#pragma once

#include <QPointer>
#include <QToolButton>

#include <memory>

class QMenu;

namespace vesk {

class PanelServices;

// The song actions behind an ellipsis: open the player, find the album, jump 10 seconds, copy the
// song's link or details. The menu is a window of its own, so the host never clips it, and it is
// built afresh from the current reading each time it opens.
class MusicActionMenu final : public QToolButton {
    Q_OBJECT

public:
    static inline const QString noLinkNote = QStringLiteral("This player hasn’t provided a shareable song link.");

    explicit MusicActionMenu(PanelServices& services, QWidget* parent = nullptr);
    ~MusicActionMenu() override;

    QMenu& actions() const { return *m_menu; }
    // Fills the menu from the reading; runs whenever the menu is about to show.
    void rebuild();

    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<PanelServices> m_services;
    std::unique_ptr<QMenu> m_menu;
};

} // namespace vesk
