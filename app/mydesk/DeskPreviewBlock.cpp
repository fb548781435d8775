/*
 * Lays out the desk preview as a column of canvas, screen row and hint, and keeps them in step
 * with the desk view. State comes in through follow, which runs once at construction and then on
 * each changed signal, hands the screen, surface and editing flag to the canvas and refits it.
 * User actions go the other way: a choice or a drag on the canvas and a pick in the list are
 * passed to the desk view, and this block does not update itself from them.
 */
#include "app/mydesk/DeskPreviewBlock.h"

#include "app/mydesk/DeskInspectorKit.h"
#include "app/mydesk/DeskPreview.h"
#include "app/mydesk/MyDeskView.h"
#include "platform/screens/Screens.h"
#include "shared/design/Finish.h"
#include "shared/design/Fonts.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace vesk {

namespace {

// Keeps its one child, the canvas, at the screen's proportions, centred, as wide as it may be.
class CanvasHost final : public QWidget {
public:
    CanvasHost(DeskPreviewBlock& block, QWidget* parent) : QWidget(parent), m_block(block)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Width over height. The starting 1.6 holds until follow sees a screen with a positive height,
    // and the last value stays when there is no screen.
    double aspect = 16.0 / 10.0;

    void fit()
    {
        // The tighter limit decides the size. At aspect 1.6 and a limit of 350, a width of 640
        // would want a height of 400, so the height is 350, the canvas 560 wide and its left edge
        // at 40; a width of 480 gives a height of 300 and fills the row.
        const double w = width();
        const double h = std::floor(std::min(w / aspect, m_block.maximumCanvasHeight()));
        // Setting the height can bring another resize and so another call, but the result depends
        // on the width, the aspect and the limit alone, so it settles at once.
        if (int(h) != height())
            setFixedHeight(std::max(1, int(h)));
        const double cw = std::min(w, h * aspect);
        m_block.canvas().setGeometry(QRectF((w - cw) / 2, 0, cw, h).toAlignedRect());
    }

    QSize sizeHint() const override { return {360, int(m_block.maximumCanvasHeight())}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        fit();
    }

private:
    DeskPreviewBlock& m_block;
};

} // namespace

QString DeskPreviewBlock::hintText(bool on, bool placeable)
{
    // Off is tested first, so a placeable surface that is off gets the advice to turn it on, not
    // to drag it.
    if (!on)
        return QStringLiteral("Turn it on to see it on your desk.");
    if (placeable)
        return QStringLiteral("Drag it on the preview, or use the position controls.");
    return QStringLiteral("Changes appear on your desk straight away.");
}

DeskPreviewBlock::DeskPreviewBlock(MyDeskView& desk, QWidget* parent) : QWidget(parent), m_desk(desk)
{
    setObjectName(QStringLiteral("my-desk-preview-block"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* host = new CanvasHost(*this, this);
    m_host = host;
    m_canvas = new DeskPreview(desk.model(), desk.panel(), desk.player(), desk.clock(), host);
    column->addWidget(host);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    m_symbol = new QLabel(this);
    m_name = deskKit::label({}, Fonts::font(12), true, this);
    m_name->setObjectName(QStringLiteral("my-desk-screen-name"));
    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("my-desk-preview-display"));
    m_picker->setAccessibleName(QStringLiteral("Preview display"));
    m_picker->setFont(Fonts::font(12));
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(m_symbol);
    row->addWidget(m_name);
    row->addWidget(m_picker);
    row->addStretch(1);
    column->addLayout(row);

    m_hint = deskKit::label({}, Fonts::font(12), true, this);
    m_hint->setObjectName(QStringLiteral("my-desk-hint"));
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);

    // The activated signal comes from the user's choice only, so the setCurrentIndex in follow
    // does not return here as a selection.
    connect(m_picker, &QComboBox::activated, this,
        [this](int index) { m_desk.setSelectedDisplay(m_picker->itemData(index).toString()); });
    connect(m_canvas, &DeskPreview::choose, this, [this](DeskSurface surface) { m_desk.choose(surface); });
    connect(m_canvas, &DeskPreview::commitMove, this, [this](DeskSurface surface, Point origin) {
        m_desk.perform([this, surface, origin] { m_desk.move(surface, origin); });
    });
    connect(&desk, &MyDeskView::changed, this, &DeskPreviewBlock::follow);
    follow();
}

void DeskPreviewBlock::setMaximumCanvasHeight(double height)
{
    if (height == m_maximumHeight)
        return;
    m_maximumHeight = height;
    fit();
}

void DeskPreviewBlock::fit()
{
    // The host is made as a CanvasHost in the constructor; the header holds it as a QWidget
    // because that class is local to this source file.
    static_cast<CanvasHost*>(m_host)->fit();
}

void DeskPreviewBlock::follow()
{
    const auto screen = m_desk.screen();
    const bool editing = m_desk.editing();
    m_canvas->setScreen(screen);
    m_canvas->setSelected(m_desk.surface());
    m_canvas->setEditing(editing);
    auto* host = static_cast<CanvasHost*>(m_host);
    if (screen && screen->frame.height() > 0)
        host->aspect = screen->frame.width() / screen->frame.height();
    fit();

    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    m_symbol->setPixmap(Symbols::pixmap(editing ? QStringLiteral("hand.draw") : QStringLiteral("display"),
        Symbols::side(12), Finish::secondary(scheme)));
    const auto& list = m_desk.screens().screens();
    const bool several = list.size() >= 2;
    m_name->setVisible(!several);
    m_picker->setVisible(several);
    m_name->setText(screen ? screen->localizedName : QString());
    if (several) {
        // The entries are rebuilt only when the count, a name or an id differs, so an ordinary
        // change leaves the picker's items in place.
        bool same = m_picker->count() == int(list.size());
        for (int i = 0; same && i < m_picker->count(); ++i)
            same = m_picker->itemText(i) == list[std::size_t(i)].localizedName
                && m_picker->itemData(i).toString() == list[std::size_t(i)].id;
        if (!same) {
            m_picker->clear();
            for (const auto& each : list)
                m_picker->addItem(each.localizedName, each.id);
        }
        // findData gives -1 for an id that is not listed, which, like having no screen, leaves
        // nothing selected.
        m_picker->setCurrentIndex(screen ? m_picker->findData(screen->id) : -1);
    }
    const DeskSurface surface = m_desk.surface();
    m_hint->setVisible(editing);
    m_hint->setText(hintText(m_desk.enabled(), surface == DeskSurface::music || surface == DeskSurface::bar));
}

} // namespace vesk
