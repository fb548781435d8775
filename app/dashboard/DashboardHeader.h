#pragma once

#include "app/mydesk/DeskPage.h"
#include "shared/Geometry.h"
#include "shared/Module.h"

#include <QString>
#include <QWidget>

#include <optional>

class QMenu;

namespace vesk {

class ControlButton;
class Dashboard;
class InkText;
class PlainButton;
class SymbolButton;

// The title block at the top of every page: the Library back button in a module section, the
// title (and on the desk pages their subtitle), and the page's own controls: the edit button and
// the desk options on My Desk, Refresh in a module section.
class DashboardHeader final : public QWidget {
    Q_OBJECT

public:
    enum class Trailing { editAndOptions, none, refresh };

    // What the header shows for a desk page and module.
    struct Situation {
        bool back = false;
        QString title;
        std::optional<QString> subtitle;
        Trailing trailing = Trailing::none;
        bool operator==(const Situation&) const = default;
    };
    static Situation situation(DeskPage page, Module module);

    // The sizes the desk options offer.
    static constexpr Size compact{900, 650};
    static constexpr Size regular{1080, 760};
    static constexpr Size large{1300, 900};

    explicit DashboardHeader(Dashboard& dashboard, QWidget* parent = nullptr);

    PlainButton& backButton() const { return *m_back; }
    InkText& title() const { return *m_title; }
    InkText& subtitle() const { return *m_subtitle; }
    ControlButton& editButton() const { return *m_edit; }
    SymbolButton& optionsButton() const { return *m_options; }
    QMenu& optionsMenu() const { return *m_menu; }
    ControlButton& refreshButton() const { return *m_refresh; }

private:
    void refresh();
    void refreshEditButton();
    QMenu* makeOptions();

    Dashboard& m_dashboard;
    PlainButton* m_back = nullptr;
    InkText* m_title = nullptr;
    InkText* m_subtitle = nullptr;
    ControlButton* m_edit = nullptr;
    SymbolButton* m_options = nullptr;
    QMenu* m_menu = nullptr;
    ControlButton* m_refresh = nullptr;
};

} // namespace vesk
