#pragma once

#include "app/mydesk/DeskPage.h"
#include "shared/Module.h"

#include <QScrollArea>
#include <QString>

#include <vector>

class QBoxLayout;
class QVBoxLayout;

namespace vesk {

class Dashboard;
class DashboardHeader;

// One page of the dashboard: a fresh scroller for each desk page and module, starting at the top,
// holding a centred column of the header and what the page rule chooses.
class DashboardPage final : public QScrollArea {
    Q_OBJECT

public:
    // What a page shows, by the page rule.
    enum class Content {
        layouts,
        library,
        desk,
        audio,
        power,
        network,
        storage,
        music,
        calendar,
        performance,
        cleanup,
        reminders,
        weather,
        timer,
        assistant,
        month,
        days,
    };

    // How the rule lays a page out: a stack of its own (direction, alignment, spacing), or its
    // pieces straight in the column ("as given", and the pages of two tiles).
    struct Rule {
        Content content;
        bool ownStack = false;
        bool horizontal = false;
        Qt::Alignment alignment = {};
        int spacing = 0;
        bool operator==(const Rule&) const = default;
    };
    // First match wins: the Layouts page whatever the module, the Library, My Desk, then the module.
    static Rule rule(DeskPage page, Module module);

    // The column around the header and the page.
    struct Column {
        int spacing;
        int top;
        int bottom;
        bool operator==(const Column&) const = default;
    };
    static constexpr int maximumWidth = 960;
    static constexpr int sidePadding = 32;
    static Column column(Module module);

    // The scroller's identity: the desk page's raw value, then the module's ("librarycpu").
    static QString identity(DeskPage page, Module module);

    DashboardPage(Dashboard& dashboard, DeskPage page, Module module, QWidget* parent = nullptr);

    const QString& identity() const { return m_identity; }
    const Rule& shownRule() const { return m_rule; }
    DashboardHeader& header() const { return *m_header; }
    // The column's layout, and the widgets the rule put under the header.
    QVBoxLayout& columnLayout() const { return *m_column; }
    const std::vector<QWidget*>& pieces() const { return m_pieces; }

private:
    std::vector<QWidget*> build(Dashboard& dashboard, Content content);

    QString m_identity;
    Rule m_rule;
    DashboardHeader* m_header = nullptr;
    QVBoxLayout* m_column = nullptr;
    std::vector<QWidget*> m_pieces;
};

} // namespace vesk
