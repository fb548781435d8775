#pragma once

#include "app/mydesk/DeskAddDestination.h"
#include "app/mydesk/DeskLibraryItem.h"
#include "app/mydesk/DeskSurface.h"
#include "shared/Module.h"

#include <QString>
#include <QWidget>

#include <array>
#include <map>
#include <utility>
#include <vector>

class QGridLayout;
class QLineEdit;

namespace vesk {

class ControlButton;
class DesktopMusicController;
class FittedLabel;
class InkText;
class QuickPanelController;
class SegmentedControl;
class SymbolButton;
class VeskModel;

// What the Library shows of its catalogue.
enum class LibraryFilter { all, active, available };

constexpr auto vesk_raw_names(LibraryFilter)
{
    return std::array{
        std::pair{LibraryFilter::all, "all"},
        std::pair{LibraryFilter::active, "active"},
        std::pair{LibraryFilter::available, "available"},
    };
}

// The Library page: what can be put on the desk, searched and filtered, with where each item is
// already active. It changes nothing itself: its requests leave as signals to the dashboard, or
// go to the notch panel (Pocket). It reads the owners' state on each of their signals, so it shows
// the current desk; the search and the filter live as long as the page. Main thread only.
class DeskLibraryView final : public QWidget {
    Q_OBJECT

public:
    static constexpr std::array favorites{
        DeskLibraryItem::music, DeskLibraryItem::notch, DeskLibraryItem::bar, DeskLibraryItem::pet};
    static constexpr std::array instruments{DeskLibraryItem::audio, DeskLibraryItem::power, DeskLibraryItem::calendar,
        DeskLibraryItem::clock, DeskLibraryItem::cpu, DeskLibraryItem::gpu, DeskLibraryItem::network,
        DeskLibraryItem::storage};
    static constexpr std::array filters{LibraryFilter::all, LibraryFilter::active, LibraryFilter::available};
    static QString label(LibraryFilter filter);

    DeskLibraryView(
        VeskModel& model, QuickPanelController& panel, DesktopMusicController& player, QWidget* parent = nullptr);
    ~DeskLibraryView() override;

    const QString& search() const { return m_search; }
    void setSearch(const QString& search);
    LibraryFilter filter() const { return m_filter; }
    void setFilter(LibraryFilter filter);

    // Where an item is active now, in its destinations' order.
    std::vector<DeskAddDestination> locations(DeskLibraryItem item) const;
    // Whether an item passes the search (title and copy, any letter case, accents counted) and
    // the filter.
    bool matches(DeskLibraryItem item) const;
    // One line saying where an item is.
    QString locationText(DeskLibraryItem item) const;
    // The favourites and instruments active somewhere, whatever the search and the filter.
    int activeCount() const;

signals:
    // Asks for the add sheet of an item.
    void choose(DeskLibraryItem item);
    // Asks to edit a desk item already on the desk.
    void edit(DeskSurface surface);
    // Opens a module's section.
    void open(Module module);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Featured;
    struct Instrument;

    void buildFeatured(DeskLibraryItem item);
    void buildInstrument(DeskLibraryItem item);
    // A titled section over a grid of two equal columns `spacing` apart.
    QWidget* section(const QString& name, const QString& title, const QString& detail, int spacing, QGridLayout*& grid);
    void refresh();
    void followFeatured(Featured& card);
    void followInstrument(Instrument& row);
    // Shows and follows the matching entries of a section; whether any matched.
    template <typename Entry, typename Follow>
    bool followSection(std::vector<Entry>& entries, QGridLayout& grid, QWidget& section, Follow follow);
    // Lays the matching items out again, two columns, in list order.
    static void place(QGridLayout& grid, const std::vector<QWidget*>& shown);

    VeskModel& m_model;
    QuickPanelController& m_panel;
    DesktopMusicController& m_player;
    QString m_search;
    LibraryFilter m_filter = LibraryFilter::all;
    bool m_followsEnvironment = false;

    QLineEdit* m_field = nullptr;
    SymbolButton* m_clear = nullptr;
    SegmentedControl* m_picker = nullptr;
    InkText* m_count = nullptr;
    QWidget* m_essentials = nullptr;
    QGridLayout* m_essentialsGrid = nullptr;
    QWidget* m_instruments = nullptr;
    QGridLayout* m_instrumentsGrid = nullptr;
    QWidget* m_guide = nullptr;
    QWidget* m_tools = nullptr;
    QWidget* m_empty = nullptr;
    InkText* m_emptySymbol = nullptr;
    InkText* m_emptyTitle = nullptr;
    FittedLabel* m_emptyDetail = nullptr;
    std::vector<Featured> m_featured;
    std::vector<Instrument> m_rows;
};

} // namespace vesk
