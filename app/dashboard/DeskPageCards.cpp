/*
 * Builds three cards for the desk pages and ties them to the dashboard. The message strip shows
 * what the dashboard and its edit history hold; its buttons change that state and not the strip,
 * so the result arrives through the same signals as a change made elsewhere. The other two share
 * one layout helper and open a sheet by setting the model's sheet field, and the starter banner
 * also hides during desk editing.
 */
#include "app/dashboard/DeskPageCards.h"

#include "app/dashboard/Dashboard.h"
#include "app/mydesk/DeskEditHistory.h"
#include "app/shell/VeskModel.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vesk {

namespace {

// A title over a line of secondary text, beside a plain button, as the banner and the card show.
ControlButton* fillCard(QWidget& card, int padding, const QString& title, TextStyle titleStyle, const QString& line,
    const QString& action, const QString& name)
{
    // Installing the layout on the card makes the card the parent of the widgets added to it, so
    // the card deletes the button returned here and the caller must not.
    auto* row = new QHBoxLayout(&card);
    row->setContentsMargins(padding, padding, padding, padding);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new InkText({}, title, titleStyle));
    texts->addWidget(new FittedLabel(line, TextStyle{12}, FittedLabel::Ink::secondary, 2));
    // The stretch gives the texts all spare width, so the button keeps its own size at the right.
    row->addLayout(texts, 1);
    row->addSpacing(12);
    auto* button = new ControlButton(action);
    button->setObjectName(name);
    row->addWidget(button, 0, Qt::AlignVCenter);
    return button;
}

} // namespace

SetupMessageStrip::SetupMessageStrip(Dashboard& dashboard, QWidget* parent)
    : RoundedGround(Role::surface, 11, parent), m_dashboard(dashboard)
{
    setObjectName(QStringLiteral("desk-starter-message"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    m_message = new InkText(QStringLiteral("checkmark.circle"), {}, TextStyle{12});
    row->addWidget(m_message, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_undo = new ControlButton(QStringLiteral("Undo"), false, true);
    m_undo->setObjectName(QStringLiteral("desk-starter-undo"));
    row->addWidget(m_undo, 0, Qt::AlignVCenter);
    m_dismiss = new ControlButton({}, false, true);
    m_dismiss->setSymbol(QStringLiteral("xmark"));
    m_dismiss->setObjectName(QStringLiteral("desk-starter-dismiss"));
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss setup message"));
    row->addWidget(m_dismiss, 0, Qt::AlignVCenter);

    connect(m_undo, &ControlButton::clicked, this, [this] {
        // Restores first and then clears the message, which hides the strip through
        // setupMessageChanged.
        m_dashboard.history().restore(m_dashboard.quickPanel(), true);
        m_dashboard.setSetupMessage(std::nullopt);
    });
    connect(m_dismiss, &ControlButton::clicked, this, [this] { m_dashboard.setSetupMessage(std::nullopt); });
    connect(&dashboard, &Dashboard::setupMessageChanged, this, &SetupMessageStrip::refresh);
    connect(&dashboard.history(), &DeskEditHistory::undoChanged, this, &SetupMessageStrip::refresh);
    // Picks up the state from before the signals were connected, such as a message set before the
    // strip was built.
    refresh();
}

void SetupMessageStrip::refresh()
{
    const auto& message = m_dashboard.setupMessage();
    m_message->setText(message.value_or(QString()));
    // Follows the history and not the message: the strip can stay up with Undo disabled once no
    // step is left.
    m_undo->setEnabled(m_dashboard.history().canUndo());
    // Not yet in its page, it only hides: shown alone it would be a window of its own.
    if (parentWidget() || !message)
        setVisible(message.has_value());
}

StarterBanner::StarterBanner(Dashboard& dashboard, QWidget* parent)
    : RoundedGround(Role::surface, 12, parent), m_dashboard(dashboard)
{
    setObjectName(QStringLiteral("desk-starter-banner"));
    ControlButton* open = fillCard(*this, 15, QStringLiteral("Start with a feeling."), TextStyle{14, QFont::Medium},
        QStringLiteral("Music, Work or Minimal. Preview a whole desk before you apply it."),
        QStringLiteral("Choose a setup"), QStringLiteral("desk-open-setup"));
    connect(
        open, &ControlButton::clicked, this, [this] { m_dashboard.model().setDashboardSheet(DashboardSheet::setup); });
    connect(&dashboard, &Dashboard::deskEditingChanged, this, [this] { setVisible(!m_dashboard.deskEditing()); });
    // The signal reports only later changes, so editing already under way is handled here. There
    // is no call to show in the other case, since a banner without a parent would open as its own
    // window.
    if (dashboard.deskEditing())
        hide();
}

DeskSessionsCard::DeskSessionsCard(Dashboard& dashboard, QWidget* parent) : RoundedGround(Role::surface, 13, parent)
{
    setObjectName(QStringLiteral("desk-sessions-card"));
    ControlButton* open = fillCard(*this, 18, QStringLiteral("Desk sessions"), TextStyle{15, QFont::DemiBold},
        QStringLiteral("Use a layout for a focused stretch of your day."), QStringLiteral("Set up a session"),
        QStringLiteral("overview-desk-sessions"));
    // The card keeps no dashboard; the click handler refers to the model itself, which has to
    // outlive the card.
    VeskModel& model = dashboard.model();
    connect(open, &ControlButton::clicked, this, [&model] { model.setDashboardSheet(DashboardSheet::sessions); });
}

} // namespace vesk
