/*
 * Shows a wave, level bars or neither, as the appearance's style asks, and tells the spectrum
 * service when this view needs live levels. The setters, the service signals, environment changes
 * and show or hide events end in follow(), which brings the children up to date and registers
 * again only if the conditions differ from those of the last registration. New levels take the
 * shorter path through showLevels(), which only refills the bars.
 */
#include "app/music/MusicSignalView.h"

#include "app/music/MusicSignalBars.h"
#include "app/music/MusicSpectrum.h"
#include "app/panel/PanelServices.h"
#include "app/panel/PlaybackWave.h"
#include "shared/design/ViewEnvironment.h"

#include <QVBoxLayout>

namespace vesk {

MusicSignalView::MusicSignalView(PanelServices& services, platform::clock::Clock& clock,
    const MusicAppearance& appearance, bool visible, QWidget* parent)
    : QWidget(parent),
      m_services(&services),
      m_appearance(appearance),
      m_visible(visible),
      m_wave(new PlaybackWave(clock, this)),
      m_bars(new MusicSignalBars(clock, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_wave);
    layout->addWidget(m_bars);
    connect(&services, &PanelServices::playbackChanged, this, &MusicSignalView::follow);
    connect(&services, &PanelServices::musicAccessChanged, this, &MusicSignalView::follow);
    connect(&services, &PanelServices::musicSourceChanged, this, &MusicSignalView::follow);
    connect(&services.spectrum(), &MusicSpectrum::stateChanged, this, &MusicSignalView::follow);
    connect(&services.spectrum(), &MusicSpectrum::levelsChanged, this, &MusicSignalView::showLevels);
    // Sets up the children for the starting appearance. m_onScreen is still false, so nothing is
    // registered with the spectrum before the first show.
    follow();
}

MusicSignalView::~MusicSignalView()
{
    // Closing a panel or the player never leaves the tap running for this view.
    observe(false);
}

void MusicSignalView::setAppearance(const MusicAppearance& appearance)
{
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    follow();
}

void MusicSignalView::setSurfaceVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    follow();
}

// Leaves out m_onScreen and reduced motion; the callers test those themselves before they register
// or turn the bars on.
bool MusicSignalView::captures() const
{
    return m_services && m_visible && m_services->playback().isPlaying
        && m_services->musicAccess() == MusicAccess::connected
        && m_appearance.visualization() == MusicSignalStyle::spectrum;
}

const QUuid& MusicSignalView::consumer()
{
    if (m_consumer.isNull())
        m_consumer = QUuid::createUuid();
    return m_consumer;
}

void MusicSignalView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The unique connection keeps repeated shows from running follow() several times for one
    // change.
    if (ViewEnvironment* environment = ViewEnvironment::find(this))
        connect(environment, &ViewEnvironment::changed, this, &MusicSignalView::follow, Qt::UniqueConnection);
    // The registered values are filled in before follow() runs below, so it finds no difference
    // and does not register a second time.
    if (!m_onScreen) {
        m_onScreen = true;
        m_registeredCaptures = captures();
        m_registeredReduce = ViewEnvironment::of(this).reduceMotion;
        if (m_services)
            m_registeredSource = m_services->musicSource();
        observe(m_registeredCaptures && !m_registeredReduce);
    }
    follow();
}

void MusicSignalView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // m_onScreen goes false before the withdrawal, so a signal raised by it cannot make follow()
    // register again.
    if (m_onScreen) {
        m_onScreen = false;
        observe(false);
    }
    follow();
}

void MusicSignalView::follow()
{
    if (!m_services)
        return;
    const MusicSignalStyle style = m_appearance.visualization();
    const bool capturing = captures();
    const bool reduce = ViewEnvironment::of(this).reduceMotion;
    const MusicSource source = m_services->musicSource();
    // A new source counts as a difference too, because the service learns it only from an active
    // observe() call. The values are stored before that call, since it can change the spectrum's
    // state, whose signal leads back here.
    if (m_onScreen
        && (capturing != m_registeredCaptures || reduce != m_registeredReduce || source != m_registeredSource)) {
        m_registeredCaptures = capturing;
        m_registeredReduce = reduce;
        m_registeredSource = source;
        observe(capturing && !reduce);
    }

    const bool motion = style == MusicSignalStyle::motion;
    m_wave->setVisible(motion);
    m_wave->setPlaying(motion && m_services->playback().isPlaying);
    m_wave->setSurfaceVisible(motion && m_visible && m_onScreen);
    m_bars->setVisible(style == MusicSignalStyle::spectrum);
    // Run here as well as on new levels, so that the bars stop at a pause or a style change even
    // if no further levels come.
    showLevels();

    const QString explanation = m_services->spectrum().explanation();
    setToolTip(style == MusicSignalStyle::off ? QString() : motion ? motionTip : explanation);
    setAccessibleName(style == MusicSignalStyle::spectrum ? explanation : motionLabel);
}

void MusicSignalView::showLevels()
{
    if (!m_services)
        return;
    const bool spectrum = m_appearance.visualization() == MusicSignalStyle::spectrum;
    const bool active = spectrum && m_onScreen && captures() && !ViewEnvironment::of(this).reduceMotion;
    const auto& levels = m_services->spectrum().levels();
    m_bars->configure(active, std::vector<float>(levels.begin(), levels.end()));
}

void MusicSignalView::observe(bool active)
{
    // The pointer turns null once the services are destroyed, so a view that outlives them has
    // nothing to withdraw from.
    if (m_services)
        m_services->spectrum().observe(consumer(), active, m_services->musicSource());
}

} // namespace vesk
