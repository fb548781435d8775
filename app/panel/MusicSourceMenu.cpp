/*
 * Offers the choice of player as a combo box, as a submenu, and as the combo box with a caption
 * below. None of them keeps the choice: a pick goes to the services, and the widgets read the
 * result back in sync, which also runs on the services' signals. Entries carry the source as their
 * data, so their visible names can change without affecting which source they stand for.
 */
#include "app/panel/MusicSourceMenu.h"

#include "app/panel/PanelMusicServices.h"
#include "app/panel/PanelServices.h"
#include "shared/design/FinishPicker.h"
#include "shared/design/Fonts.h"
#include "shared/Text.h"

#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace vesk {

namespace {

// A row names the player as its desktop entry writes it; only the stand-in for an unknown player is
// a phrase, which opens with a capital as a row does.
QString rowTitle(const PanelServices& services, MusicSource source)
{
    const QString title = services.musicTitle(source);
    return title == PanelMusicServices::unnamedPlayer ? Text::sentence(title) : title;
}

} // namespace

MusicSourceMenu::MusicSourceMenu(PanelServices& services, QWidget* parent)
    : QWidget(parent),
      m_services(&services),
      m_label(new QLabel(QStringLiteral("Music source"), this)),
      m_picker(new QComboBox(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_label);
    row->addWidget(m_picker);
    m_label->setBuddy(m_picker);
    m_picker->setObjectName(QStringLiteral("music-source"));
    m_picker->setAccessibleName(QStringLiteral("Music source"));
    // In the finish's greys, as the sound controls' picker is.
    dressFinishPicker(*m_picker);
    // Items start without text; the sync below fills in the names and selects the current source.
    for (MusicSource source : Music::allSources)
        m_picker->addItem(QString(), static_cast<int>(source));
    sync();
    connect(&services, &PanelServices::musicSourceChanged, this, &MusicSourceMenu::sync);
    // activated comes only from the user's choice, so sync can set the index without selecting a
    // source in turn.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (m_services && index >= 0)
            m_services->selectMusicSource(static_cast<MusicSource>(m_picker->itemData(index).toInt()));
        sync(); // a choice that could not be saved shows the old player again
    });
}

// The names and the check mark are taken once, so the caller has to build the submenu again to
// reflect a later change. It belongs to the given menu.
QMenu* MusicSourceMenu::addTo(QMenu& menu, PanelServices& services)
{
    QMenu* sources = menu.addMenu(QStringLiteral("Music source"));
    sources->setObjectName(QStringLiteral("music-source"));
    auto* group = new QActionGroup(sources);
    // The callbacks hold a guarded pointer because the submenu may outlive the services; a row
    // chosen after that does nothing.
    const QPointer<PanelServices> target(&services);
    for (MusicSource source : Music::allSources) {
        QAction* row = sources->addAction(Text::literalMnemonics(rowTitle(services, source)));
        row->setCheckable(true);
        row->setChecked(source == services.musicSource());
        group->addAction(row);
        QObject::connect(row, &QAction::triggered, sources, [target, source] {
            if (target)
                target->selectMusicSource(source);
        });
    }
    return sources;
}

void MusicSourceMenu::setLabelHidden(bool hidden)
{
    // Hiding the label also takes it out of the row layout, so the picker moves into its place.
    // The accessible name set on the picker remains.
    m_label->setVisible(!hidden);
}

void MusicSourceMenu::sync()
{
    if (!m_services)
        return;
    // The desktop's music player may have changed since the last look.
    for (int i = 0; i < m_picker->count(); ++i)
        m_picker->setItemText(i, rowTitle(*m_services, static_cast<MusicSource>(m_picker->itemData(i).toInt())));
    // The row is found by its data, not its position. A source without a row gives -1, which
    // leaves the picker with no selection.
    m_picker->setCurrentIndex(m_picker->findData(static_cast<int>(m_services->musicSource())));
}

MusicSourcePicker::MusicSourcePicker(PanelServices& services, QWidget* parent)
    : QWidget(parent), m_services(&services), m_menu(new MusicSourceMenu(services, this)), m_caption(new QLabel(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->setAlignment(Qt::AlignLeading);
    // Keeps the picker at its hinted size, so extra room in the column does not stretch it.
    m_menu->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(m_menu, 0, Qt::AlignLeading);
    column->addWidget(m_caption, 0, Qt::AlignLeading);
    m_caption->setFont(Fonts::font(10));
    m_caption->setForegroundRole(QPalette::PlaceholderText); // the secondary ink
    m_caption->setWordWrap(true);
    sync();
    // The caption depends on the chosen source and on whether it is installed, so changes of
    // source and of access both refresh it.
    connect(&services, &PanelServices::musicSourceChanged, this, &MusicSourcePicker::sync);
    connect(&services, &PanelServices::musicAccessChanged, this, &MusicSourcePicker::sync);
}

void MusicSourcePicker::showEvent(QShowEvent* event)
{
    // Runs before the base handler, so the caption's text and visibility are settled as the view
    // appears.
    sync();
    QWidget::showEvent(event);
}

void MusicSourcePicker::sync()
{
    // Also false once the services are gone, so the caption hides and the early return keeps the
    // code below from using a null pointer.
    const bool spotify = m_services && m_services->musicSource() == MusicSource::spotify;
    m_caption->setVisible(spotify);
    if (!spotify)
        return;
    m_caption->setText(m_services->musicSourceInstalled()
            ? QStringLiteral("Controls the Spotify desktop app. Covers are loaded from Spotify.")
            : QStringLiteral("Install Spotify to connect this player."));
}

} // namespace vesk
