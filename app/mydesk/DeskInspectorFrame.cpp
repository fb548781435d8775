/*
 * Builds one column of controls for the chosen desk surface and keeps it in step with the desk
 * view. The constructor creates the inspectors, the position block, the reset link and the issue
 * caption once; `follow` then shows, names and enables them from the desk's current state. Clicks
 * go the other way, straight to the desk view, and the frame keeps no surface or switch state of
 * its own beyond what the widgets show. Later changes come back through the desk's `changed`
 * signal.
 */
#include "app/mydesk/DeskInspectorFrame.h"

#include "app/desktop-music/DesktopMusicController.h"
#include "app/mydesk/BarInspector.h"
#include "app/mydesk/DeskInspectorKit.h"
#include "app/mydesk/MusicInspector.h"
#include "app/mydesk/MyDeskView.h"
#include "app/mydesk/NotchInspector.h"
#include "app/mydesk/PetInspector.h"
#include "shared/design/Accessibility.h"
#include "shared/design/Divider.h"
#include "shared/design/Finish.h"
#include "shared/design/Fonts.h"
#include "shared/design/InkText.h"
#include "shared/design/ViewEnvironment.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vesk {

DeskInspectorFrame::DeskInspectorFrame(MyDeskView& desk, QWidget* parent) : QWidget(parent), m_desk(desk)
{
    setObjectName(QStringLiteral("desk-inspector"));
    markAsGroup(*this);
    setFont(Fonts::font(13));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    auto* header = new QHBoxLayout;
    m_title = new InkText({}, {}, TextStyle{16, QFont::DemiBold}, InkText::Ink::primary, this);
    m_title->setObjectName(QStringLiteral("desk-inspector-title"));
    m_toggle = new QCheckBox(this);
    m_toggle->setObjectName(QStringLiteral("desk-surface-enabled"));
    // The setChecked call in `follow` does not emit `clicked`, so a refresh never writes back to
    // the desk.
    connect(m_toggle, &QCheckBox::clicked, this, [this](bool on) { m_desk.setSelection(on); });
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_toggle);
    column->addLayout(header);
    column->addWidget(new Divider(this));

    m_inspectors[DeskSurface::notch] = new NotchInspector(desk, this);
    m_inspectors[DeskSurface::music] = new MusicInspector(desk, this);
    m_inspectors[DeskSurface::bar] = new BarInspector(desk, this);
    m_inspectors[DeskSurface::pet] = new PetInspector(desk, this);
    // The column follows the order of allCases, not the order of creation above. `at` throws for a
    // surface without an entry, so a new surface needs its inspector in the map first.
    for (const DeskSurface surface : deskSurfaces::allCases)
        column->addWidget(m_inspectors.at(surface));

    // The divider sits inside this widget, so hiding the block removes the line along with the
    // buttons.
    m_position = new QWidget(this);
    m_position->setObjectName(QStringLiteral("desk-position"));
    auto* position = new QVBoxLayout(m_position);
    position->setContentsMargins(0, 0, 0, 0);
    position->setSpacing(20);
    position->addWidget(new Divider(m_position));
    auto* placing = new QVBoxLayout;
    placing->setSpacing(12);
    placing->addWidget(deskKit::label(QStringLiteral("Position"), Fonts::font(13, QFont::DemiBold), false, m_position));
    auto* nudgeRow = new QHBoxLayout;
    nudgeRow->setSpacing(12);
    nudgeRow->addStretch(1);
    for (const Nudge& nudge : nudges) {
        auto* button = new DeskSquareButton(
            QString::fromLatin1(nudge.symbol), QString::fromLatin1(nudge.help), 30, 13, false, m_position);
        button->setObjectName(QStringLiteral("desk-move-") + QString::fromLatin1(nudge.direction));
        // The nudge is copied into the lambda. Its y grows upwards, against Qt's widget axis, so
        // "up" passes (0, 24).
        connect(button, &QAbstractButton::clicked, this, [this, nudge] { m_desk.nudge(nudge.x, nudge.y); });
        nudgeRow->addWidget(button);
        // Pushed in table order, because `follow` pairs m_nudges[i] with nudges[i].
        m_nudges.push_back(button);
    }
    nudgeRow->addStretch(1);
    placing->addLayout(nudgeRow);
    m_centre = new DeskLinkButton(QStringLiteral("Center on this display"), m_position);
    m_centre->setObjectName(QStringLiteral("desk-center"));
    connect(m_centre, &QAbstractButton::clicked, this, [this] { m_desk.centre(); });
    placing->addWidget(m_centre, 0, Qt::AlignLeft);
    position->addLayout(placing);
    column->addWidget(m_position);

    column->addWidget(new Divider(this));
    // The text stays empty until `follow` names the surface.
    m_reset = new DeskLinkButton({}, this);
    m_reset->setObjectName(QStringLiteral("desk-reset-surface"));
    connect(m_reset, &QAbstractButton::clicked, this, [this] { m_desk.perform([this] { m_desk.resetSurface(); }); });
    column->addWidget(m_reset, 0, Qt::AlignLeft);
    m_issue = deskKit::caption({}, this);
    m_issue->setObjectName(QStringLiteral("desk-player-issue"));
    column->addWidget(m_issue);

    connect(&desk, &MyDeskView::changed, this, &DeskInspectorFrame::follow);
    // Fills in texts and states at once, since the signal only tells of later changes. It has to
    // come after the widgets above are created, because `follow` uses them without null checks.
    follow();
}

void DeskInspectorFrame::follow()
{
    const DeskSurface surface = m_desk.surface();
    const QString title = deskSurfaces::title(surface);
    const bool on = m_desk.enabled();
    m_title->set(deskSurfaces::icon(surface), title);
    m_toggle->setAccessibleName(QStringLiteral("Show ") + title);
    m_toggle->setToolTip(QStringLiteral("Show ") + title);
    m_toggle->setChecked(on);
    for (auto& [each, inspector] : m_inspectors)
        inspector->setVisible(each == surface);
    const bool placeable = surface == DeskSurface::music || surface == DeskSurface::bar;
    // Only music and the bar can be moved from here. The buttons below are updated even while the
    // block is hidden, so they are right when it is shown again.
    m_position->setVisible(placeable);
    for (std::size_t i = 0; i < m_nudges.size(); ++i) {
        m_nudges[i]->setEnabled(on);
        // Replaces the name set by the button's constructor with one that includes the surface's
        // title; the tooltip stays as it was, such as "Move left".
        m_nudges[i]->setAccessibleName(
            QStringLiteral("Move ") + title + QLatin1Char(' ') + QString::fromLatin1(nudges[i].direction));
    }
    m_centre->setEnabled(on);
    m_reset->setText(QStringLiteral("Reset ") + title);
    m_reset->setAccessibleName(m_reset->text());
    // The link's width comes from its text, so the layout has to measure it again for the new
    // title.
    m_reset->updateGeometry();
    const auto& issue = m_desk.player().issue();
    m_issue->setVisible(issue.has_value());
    m_issue->setText(issue.value_or(QString()));
}

void DeskInspectorFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(ground, Finish::surface(ViewEnvironment::of(this).scheme));
}

} // namespace vesk
