#pragma once

#include "app/settings/AppNameFilter.h"
#include "app/settings/AppShortcut.h"

#include <QAbstractButton>
#include <QDialog>
#include <QString>

#include <map>
#include <set>
#include <stop_token>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace platform::executor {
class Executor;
}
namespace platform::workspace {
class Workspace;
}

namespace vesk {

class ControlButton;

// One application of the sheet: its name and a plus, or a checkmark for one the layout has.
class ShortcutPickRow final : public QAbstractButton {
    Q_OBJECT

public:
    ShortcutPickRow(const AppShortcut& app, bool existing, QWidget* parent = nullptr);

    const AppShortcut& app() const { return m_app; }
    QString symbol() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppShortcut m_app;
    QString m_shown; // the name as one line of plain text
};

// The sheet that adds an application to a notch layout: the installed applications, loaded off the
// main thread once per presentation, filtered by name as the user types. It changes nothing itself:
// a pick and "Browse other locations…" are signals for the tab, which closes the sheet.
class ShortcutPicker final : public QDialog {
    Q_OBJECT

public:
    static constexpr int side = 370;
    static constexpr int rowHeight = 30;
    // A row, the space after it, its divider and the space after that.
    static constexpr int rowPitch = rowHeight + 3;

    // `existing` holds the ids the layout already has: their rows are marked and cannot be picked.
    ShortcutPicker(std::set<QString> existing, const platform::workspace::Workspace& workspace,
        platform::executor::Executor& executor, QWidget* parent = nullptr);
    ~ShortcutPicker() override;

    const std::vector<AppShortcut>& installed() const { return m_installed; }
    // Whether the installed applications have arrived.
    bool loaded() const { return m_loaded; }
    QString query() const;
    // The installed applications the query finds, in their order.
    const std::vector<const AppShortcut*>& matches() const { return m_matches; }

    // The entries of `apps` whose folded names hold the folded query, in order.
    static std::vector<const AppShortcut*> filter(
        const std::vector<AppShortcut>& apps, const std::vector<QString>& foldedNames, const QString& foldedQuery);

signals:
    void chosen(const AppShortcut& app);
    void browseRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void setInstalled(std::vector<AppShortcut> apps, std::vector<QString> folded);
    void refilter();
    // Places the rows of the matches that are in view or near it, making those not made yet.
    void placeRows();
    void applyScheme();

    const platform::workspace::Workspace& m_workspace;
    platform::executor::Executor& m_executor;
    std::set<QString> m_existing;
    AppNameFilter m_filter;
    std::vector<AppShortcut> m_installed;
    std::vector<QString> m_folded;
    std::vector<const AppShortcut*> m_matches;
    bool m_loaded = false;
    bool m_loading = false;
    std::stop_source m_load;

    QLabel* m_title;
    ControlButton* m_done;
    QLineEdit* m_search;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QLabel* m_empty;
    ControlButton* m_browse;
    std::map<QString, ShortcutPickRow*> m_rows; // by id, made as they come into view
};

} // namespace vesk
