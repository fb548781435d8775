/*
 * Shows a row of dial tiles with a hidden picker that decides which module each tile stands for. A
 * pick goes through the desk's perform() to the model, and the layout signal then brings follow()
 * to update the picker and replace the dials that changed. Live values take a second, lighter
 * path: followReadings() hands new readings to the dials that exist and leaves the widgets in
 * place. The constructor builds tiles without dials, so its closing follow() is what first fills
 * them.
 */
#include "app/mydesk/OverviewDials.h"

#include "app/dashboard/PlainButton.h"
#include "app/mydesk/DeskInspectorKit.h"
#include "app/mydesk/MyDeskView.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/PanelServices.h"
#include "app/shell/VeskModel.h"
#include "shared/Json.h"
#include "shared/OverviewLayout.h"
#include "shared/design/Accessibility.h"
#include "shared/design/Dial.h"
#include "shared/design/Finish.h"
#include "shared/design/Fonts.h"
#include "shared/design/ViewEnvironment.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

ColorScheme schemeOf(const QWidget* view)
{
    return ViewEnvironment::of(view).scheme;
}

// A dial tile: pressable over its whole ground.
class TileButton final : public QAbstractButton {
public:
    explicit TileButton(QWidget* parent) : QAbstractButton(parent) { setCursor(Qt::PointingHandCursor); }

protected:
    // Only the ground is painted here. Title and dial are child widgets that paint themselves, so
    // the fade to 0.72 while pressed touches the ground and not them.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.72 : 1.0);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(path, Finish::surface(schemeOf(this)));
    }
};

} // namespace

OverviewDials::OverviewDials(MyDeskView& desk, QWidget* parent) : QWidget(parent), m_desk(desk)
{
    setObjectName(QStringLiteral("overview-dials"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    auto* head = new QHBoxLayout;
    QLabel* heading =
        deskKit::label(QStringLiteral("Your computer at a glance"), Fonts::font(16, QFont::DemiBold), false, this);
    markAsHeading(*heading);
    head->addWidget(heading);
    head->addStretch(1);
    auto* customize =
        new PlainButton({}, QStringLiteral("Choose dials"), TextStyle{12}, InkText::Ink::primary, {}, this);
    customize->setObjectName(QStringLiteral("overview-customize-dials"));
    m_customize = customize;
    // The button only flips the desk's flag. Its text and the picker change when showDialsChanged
    // reaches follow(), so they also follow a change made elsewhere.
    connect(customize, &QAbstractButton::clicked, this, [this] { m_desk.setShowDials(!m_desk.showDials()); });
    head->addWidget(customize);
    column->addLayout(head);

    m_picker = new DeskGround(12, this);
    m_picker->setObjectName(QStringLiteral("overview-dial-picker"));
    auto* pickerColumn = new QVBoxLayout(m_picker);
    pickerColumn->setContentsMargins(16, 16, 16, 16);
    pickerColumn->setSpacing(10);
    QLabel* explain = deskKit::label(
        QStringLiteral("Choose the four readings you want here. Selecting an existing one swaps its position."),
        Fonts::font(12), true, m_picker);
    explain->setWordWrap(true);
    pickerColumn->addWidget(explain);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(10);
    // m_slots and m_tiles each have four entries and are indexed unchecked in these loops, so
    // slotCount must not exceed four without widening both arrays.
    for (int slot = 0; slot < OverviewLayout::slotCount; ++slot) {
        auto* cell = new QHBoxLayout;
        cell->setSpacing(8);
        cell->addWidget(deskKit::label(QStringLiteral("Dial %1").arg(slot + 1), Fonts::font(13), false, m_picker));
        auto* box = new QComboBox(m_picker);
        box->setObjectName(QStringLiteral("overview-dial-slot-") + QString::number(slot));
        box->setAccessibleName(QStringLiteral("Dial %1").arg(slot + 1));
        // A small minimum lets the box shrink below the width of its longest title, so that the
        // titles do not force the page wider.
        box->setMinimumWidth(10);
        // Each row carries the module's raw text as its data; follow() finds the current row by
        // that text, not by the visible title.
        for (const Module module : OverviewLayout::choices)
            box->addItem(panelTitle(module), rawText(module));
        connect(box, &QComboBox::activated, this, [this, slot](int index) {
            const Module module = OverviewLayout::choices[std::size_t(index)];
            m_desk.perform([this, module, slot] { m_desk.model().selectOverviewDial(module, slot); });
        });
        cell->addWidget(box, 1);
        // Slots fill a grid two columns wide, row by row: slot 1 lands in row 0, column 1, and
        // slot 2 in row 1, column 0.
        grid->addLayout(cell, slot / 2, slot % 2, Qt::AlignCenter);
        m_slots[std::size_t(slot)] = box;
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    pickerColumn->addLayout(grid);
    column->addWidget(m_picker);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    for (int i = 0; i < OverviewLayout::slotCount; ++i) {
        Tile& tile = m_tiles[std::size_t(i)];
        tile.button = new TileButton(this);
        auto* content = new QVBoxLayout(tile.button);
        content->setContentsMargins(0, 15, 0, 15);
        content->setSpacing(10);
        tile.title = deskKit::label({}, Fonts::font(12, QFont::Medium), true, tile.button);
        tile.title->setAlignment(Qt::AlignCenter);
        // The label lets mouse events through to the button beneath it, so a press on the text
        // counts as a press on the tile.
        tile.title->setAttribute(Qt::WA_TransparentForMouseEvents);
        content->addWidget(tile.title);
        // The handler captures the slot number and looks the module up when clicked. A captured
        // module would go stale once another dial is picked for the slot.
        connect(tile.button, &QAbstractButton::clicked, this, [this, i] {
            const Module module = m_tiles[std::size_t(i)].module;
            m_desk.panel().open(module);
        });
        tiles->addWidget(tile.button, 1);
    }
    column->addLayout(tiles);

    VeskModel& model = desk.model();
    connect(&model, &VeskModel::overviewLayoutChanged, this, &OverviewDials::follow);
    connect(&desk, &MyDeskView::showDialsChanged, this, &OverviewDials::follow);
    // The braced list needs one common type, so all signals in it must share a signature. A signal
    // with other arguments needs a connect of its own.
    for (const auto signal : {&VeskModel::batteryChanged, &VeskModel::routeChanged, &VeskModel::wifiChanged,
             &VeskModel::trafficChanged, &VeskModel::volumesChanged, &VeskModel::performanceChanged,
             &VeskModel::volumePreviewChanged, &VeskModel::lastUpdateChanged})
        connect(&model, signal, this, &OverviewDials::followReadings);
    connect(&model, &VeskModel::audioChanged, this, &OverviewDials::followReadings);
    connect(&model.services(), &PanelServices::playbackChanged, this, &OverviewDials::followReadings);
    follow();
}

// Brings picker, button text and tiles in line with the desk's flag and the model's layout. A tile
// whose module is unchanged keeps its dial, so opening the picker rebuilds nothing.
void OverviewDials::follow()
{
    const bool showing = m_desk.showDials();
    m_picker->setVisible(showing);
    // The cast holds because the constructor stores a PlainButton in m_customize; giving it
    // another kind of button would break this line.
    static_cast<PlainButton*>(m_customize)
        ->label()
        .setText(showing ? QStringLiteral("Done") : QStringLiteral("Choose dials"));
    m_customize->setAccessibleName(showing ? QStringLiteral("Done") : QStringLiteral("Choose dials"));
    const auto& modules = m_desk.model().overviewLayout().modules();
    // The loop stops at the shorter of the two lists, so with fewer modules than slots the
    // remaining tiles stay as they were.
    for (std::size_t slot = 0; slot < m_slots.size() && slot < modules.size(); ++slot) {
        // A module that is not among the choices gives -1 from findData(), which leaves the box
        // with no current row.
        m_slots[slot]->setCurrentIndex(m_slots[slot]->findData(rawText(modules[slot])));
        Tile& tile = m_tiles[slot];
        // The dial is tested as well as the module because a new tile already names
        // Module::overview. Without that test, a first layout with that module in the slot would
        // never get its dial.
        if (tile.module == modules[slot] && tile.dial)
            continue;
        // A new module in the slot takes a dial of its own; the tile stays.
        delete tile.dial;
        tile.module = modules[slot];
        tile.dial = new Dial(tile.module, m_desk.model().reading(tile.module), 76, false, true, {}, tile.button);
        // Like the title, the dial must pass presses on to the tile, and it needs this again each
        // time one is created.
        tile.dial->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Position 0 puts the dial above the title, which has been in the layout since
        // construction. The cast relies on the QVBoxLayout set there.
        static_cast<QVBoxLayout*>(tile.button->layout())->insertWidget(0, tile.dial, 0, Qt::AlignHCenter);
        // Shown now, not by the layout's queued show, so it paints with the rest of the change
        // rather than in a second pass of the window.
        tile.dial->show();
        tile.title->setText(panelTitle(tile.module));
        // Object name and accessible name describe the module, not the slot, so they change along
        // with the dial.
        tile.button->setObjectName(QStringLiteral("overview-dial-") + rawText(tile.module));
        tile.button->setAccessibleName(panelTitle(tile.module));
    }
}

// Any reading signal refreshes all dials, so no table is needed of which signal belongs to which
// module. Tiles that have no dial yet are skipped.
void OverviewDials::followReadings()
{
    for (Tile& tile : m_tiles)
        if (tile.dial)
            tile.dial->setReading(m_desk.model().reading(tile.module));
}

} // namespace vesk
