/*
 * Builds the banner once and then updates it from the panel whenever the notice, the undo state or
 * the paused state changes. A click is only forwarded to the panel; the texts and the buttons'
 * visibility change in refresh() alone. The tint has its own, smaller update, because the model's
 * finish can change while the notice stays the same.
 */
#include "app/desk/SmartLayoutNoticeView.h"

#include "app/desk/SmartLayoutNotice.h"
#include "app/desk/AccentSymbol.h"
#include "app/notch/NotchSmartLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/SymbolButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vesk {

SmartLayoutNoticeView::SmartLayoutNoticeView(QuickPanelController& panel, QWidget* parent)
    : RoundedGround(Role::surface, 12, parent), m_panel(&panel)
{
    setObjectName(QStringLiteral("smart-layout-notice"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);

    m_symbol = new AccentSymbol(QStringLiteral("sparkles"), 13, QFont::Normal, 0, this);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = new FittedLabel({}, TextStyle{12, QFont::DemiBold}, 1, this);
    m_title->setObjectName(QStringLiteral("smart-layout-notice-title"));
    m_detail = new FittedLabel({}, TextStyle{11}, FittedLabel::Ink::secondary, 6, this);
    m_detail->setObjectName(QStringLiteral("smart-layout-notice-detail"));
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);

    m_undo = new ControlButton(QStringLiteral("Undo"), false, true, this);
    m_undo->setObjectName(QStringLiteral("smart-layout-undo"));
    m_resume = new ControlButton(QStringLiteral("Resume"), false, true, this);
    m_resume->setObjectName(QStringLiteral("smart-layout-resume"));
    m_dismiss = new SymbolButton(
        QStringLiteral("xmark"), QStringLiteral("Dismiss automatic layout message"), QSizeF(22, 22), 11, this);
    m_dismiss->setObjectName(QStringLiteral("smart-layout-dismiss"));
    // The braced list needs one element type and the buttons are of two classes, hence the casts
    // to their common base.
    for (QWidget* button :
        {static_cast<QWidget*>(m_undo), static_cast<QWidget*>(m_resume), static_cast<QWidget*>(m_dismiss)})
        row->addWidget(button, 0, Qt::AlignVCenter);

    // m_panel turns null when the panel is destroyed, so the check has to be made at each click
    // and not once at connection.
    connect(m_undo, &QAbstractButton::clicked, this, [this] {
        if (m_panel)
            m_panel->undoSmartLayout();
    });
    connect(m_resume, &QAbstractButton::clicked, this, [this] {
        if (m_panel)
            m_panel->resumeSmartLayouts();
    });
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] {
        if (m_panel)
            m_panel->dismissSmartNotice();
    });

    NotchSmartLayouts& smart = panel.automaticLayouts();
    connect(&smart, &NotchSmartLayouts::smartNoticeChanged, this, &SmartLayoutNoticeView::refresh);
    connect(&smart, &NotchSmartLayouts::canUndoSmartLayoutChanged, this, &SmartLayoutNoticeView::refresh);
    connect(&smart, &NotchSmartLayouts::automaticLayoutsPausedChanged, this, &SmartLayoutNoticeView::refresh);
    // Without a model there is no finish to follow, and refreshTint() uses graphite.
    if (VeskModel* model = panel.model())
        connect(model, &VeskModel::finishChanged, this, &SmartLayoutNoticeView::refreshTint);
    // No signal has arrived yet, so this first call sets the starting state, hidden or filled.
    refresh();
}

void SmartLayoutNoticeView::refreshTint()
{
    const VeskModel* model = m_panel ? m_panel->model() : nullptr;
    m_symbol->setFinish(model ? model->finish() : VeskFinish::graphite);
}

void SmartLayoutNoticeView::refresh()
{
    // A missing panel counts as no notice, so past the early return m_panel is known to be set and
    // is used without another check.
    const auto notice = m_panel ? m_panel->smartNotice() : std::nullopt;
    if (!notice) {
        hide();
        return;
    }
    m_title->setText(notice->title);
    m_detail->setText(notice->detail);
    m_undo->setVisible(m_panel->canUndoSmartLayout());
    m_resume->setVisible(m_panel->automaticLayoutsPaused());
    refreshTint();
    show();
}

} // namespace vesk
