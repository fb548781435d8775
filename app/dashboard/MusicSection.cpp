/*
 * Stacks the console, the personalization panel and a row of buttons, and wires them to the
 * model's services and to the callbacks in Actions. Each callback is tested before it is called,
 * so any of them may be left empty. The model is held weakly and checked at each later use.
 * Whether "Disconnect" shows is decided by follow, from the services' music access.
 */
#include "app/dashboard/MusicSection.h"

#include "app/dashboard/StudioConsole.h"
#include "app/music/MusicPersonalization.h"
#include "app/panel/PanelServices.h"
#include "app/shell/VeskModel.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vesk {

MusicSection::MusicSection(VeskModel& model, DesktopMusicController& desktopMusic, platform::clock::Clock& clock,
    platform::windows::Windows* windows, Actions actions, QWidget* parent)
    : QWidget(parent), m_model(&model), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("music-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    m_console = new StudioConsole(model, clock, windows);
    column->addWidget(m_console);
    // Goes through m_actions when called rather than passing the callback itself, so that an empty
    // edit is skipped instead of throwing std::bad_function_call.
    m_personalization = new MusicPersonalization(model.services(), desktopMusic, clock, [this] {
        if (m_actions.edit)
            m_actions.edit();
    });
    column->addWidget(new Panel(m_personalization, false));

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* arrangeButton = new ControlButton(QStringLiteral("Arrange on My Desk"));
    arrangeButton->setObjectName(QStringLiteral("music-arrange"));
    connect(arrangeButton, &QAbstractButton::clicked, this, [this] { arrange(DeskSurface::music); });
    row->addWidget(arrangeButton);
    auto* notchButton = new ControlButton(QStringLiteral("Edit notch"));
    notchButton->setObjectName(QStringLiteral("music-edit-notch"));
    // The notch is edited where it is laid out: in the panel's own editor.
    connect(notchButton, &QAbstractButton::clicked, this, [this] {
        if (m_actions.editNotch)
            m_actions.editNotch();
    });
    row->addWidget(notchButton);
    // The stretch sets "Disconnect" apart at the far end of the row.
    row->addStretch(1);
    auto* disconnectButton = new ControlButton(QStringLiteral("Disconnect"));
    disconnectButton->setObjectName(QStringLiteral("music-disconnect"));
    connect(disconnectButton, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->services().disconnectMusic();
    });
    // Must be set before follow runs at the end of the constructor, as follow uses it unchecked.
    m_disconnect = disconnectButton;
    row->addWidget(disconnectButton);
    column->addLayout(row);
    column->addStretch(1);

    connect(&model.services(), &PanelServices::musicAccessChanged, this, &MusicSection::follow);
    // The signal reports later changes only, so the current access is read once here.
    follow();
}

void MusicSection::arrange(DeskSurface surface)
{
    if (m_actions.arrange)
        m_actions.arrange(surface);
}

void MusicSection::follow()
{
    // Only the connected state shows the button; any other access hides it, and so does a model
    // that is gone.
    m_disconnect->setVisible(m_model && m_model->services().musicAccess() == MusicAccess::connected);
}

} // namespace vesk
