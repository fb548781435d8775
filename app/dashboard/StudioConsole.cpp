/*
 * Builds the two sides of the console once, then keeps them in step with the model by signals.
 * Changes in the music services run followSource(), which picks the body and fills in the
 * listening room; changes in the audio or the volume preview run followOutput(), which updates the
 * dial and the device line. Visibility takes its own path: the probe's reports, or plain show
 * events where there is no probe, end in setWindowVisible(), which passes the value to both music
 * tiles. The widgets have to exist before either follow method runs, so the constructor builds
 * first, connects next and fills in last.
 */
#include "app/dashboard/StudioConsole.h"

#include "app/dashboard/SpeakerGrille.h"
#include "app/dashboard/StudioChassis.h"
#include "app/music/MusicActionMenu.h"
#include "app/music/MusicWindowVisibility.h"
#include "app/music/PlaybackAction.h"
#include "app/panel/MusicSourceMenu.h"
#include "app/panel/MusicTile.h"
#include "app/panel/PanelServices.h"
#include "app/shell/OutputVolumeDial.h"
#include "app/shell/VeskModel.h"
#include "shared/Text.h"
#include "shared/design/Accessibility.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Dial.h"
#include "shared/design/Finish.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Fonts.h"
#include "shared/design/TelvarMark.h"
#include "shared/design/ViewEnvironment.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vesk {
namespace {

// The maker's mark in the window's signal colour.
class SignalMark final : public QWidget {
public:
    SignalMark()
    {
        setFixedSize(16, 13);
        hideFromAccessibility(*this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(TelvarMark{}.path(rect()), signal(ViewEnvironment::of(this).finish));
    }
};

// The title of the console in the window's metal colour.
class MetalTitle final : public FittedLabel {
public:
    MetalTitle() : FittedLabel(QStringLiteral("MUSIC + SOUND"), TextStyle{10, QFont::DemiBold, {}, 1.5}) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Set only on a change of finish: setting a colour asks for another paint.
        if (const QColor ink = metal(ViewEnvironment::of(this).finish); color() != ink)
            setColor(ink);
        FittedLabel::paintEvent(event);
    }
};

// The thin rule between the two sides.
class Rule final : public QWidget {
public:
    Rule()
    {
        setFixedSize(1, 90);
        hideFromAccessibility(*this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.13f)); }
};

// One line of the device's name, cut in the middle so both ends of a long name stay readable.
class DeviceLine final : public QWidget {
public:
    DeviceLine() { setFont(Fonts::font(10, QFont::Medium)); }

    QString text() const { return m_text; }
    void setText(const QString& text)
    {
        // The same name again costs neither a new layout nor a repaint.
        if (text == m_text)
            return;
        m_text = text;
        updateGeometry();
        update();
    }

    // The hint is the column's width whatever the name's length, and the minimum is 0, so a long
    // name is cut when painted and can't widen the column.
    QSize sizeHint() const override { return {int(StudioConsole::outputWidth), fontMetrics().height()}; }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Finish::secondary(ViewEnvironment::of(this).scheme));
        // Cut here to the width of the moment. m_text keeps the whole name, which is what text()
        // and so deviceText() return.
        painter.drawText(rect(), Qt::AlignCenter, fontMetrics().elidedText(m_text, Qt::ElideMiddle, width()));
    }

private:
    QString m_text;
};

} // namespace

StudioConsole::Body StudioConsole::bodyFor(MusicAccess access, bool titlePresent)
{
    // Access is asked first: a title that is present without a connection still gives the prompt.
    if (access != MusicAccess::connected)
        return Body::prompt;
    return titlePresent ? Body::playing : Body::playButton;
}

StudioConsole::StudioConsole(
    VeskModel& model, platform::clock::Clock& clock, platform::windows::Windows* windows, QWidget* parent)
    : QWidget(parent), m_model(&model)
{
    setObjectName(QStringLiteral("studio-console"));

    // The probe lies behind everything and answers for the whole console.
    if (windows) {
        m_probe = new MusicWindowVisibility(*windows, false, this);
        // Every answer counts: a hide of the console itself may have set false meanwhile.
        connect(m_probe, &MusicWindowVisibility::reported, this, &StudioConsole::setWindowVisible);
    }

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(19);
    row->addWidget(makeSource(clock), 1, Qt::AlignVCenter);
    row->addWidget(new Rule, 0, Qt::AlignVCenter);
    row->addWidget(makeOutput(), 0, Qt::AlignVCenter);

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(new StudioChassis(content));
    // The probe is in no layout. It is put at the bottom of the stack here, and resizeEvent()
    // keeps it as large as the console.
    if (m_probe)
        m_probe->lower();

    PanelServices& services = model.services();
    for (auto signal : {&PanelServices::musicAccessChanged, &PanelServices::playbackChanged,
             &PanelServices::musicSourceChanged, &PanelServices::musicBusyChanged, &PanelServices::musicNoticeChanged})
        connect(&services, signal, this, &StudioConsole::followSource);
    connect(&model, &VeskModel::audioChanged, this, &StudioConsole::followOutput);
    connect(&model, &VeskModel::volumePreviewChanged, this, &StudioConsole::followOutput);
    // No signal has come yet, so both run once for the first state. They use the tiles, the
    // button, the dial and the device line without a null check, and so must come after
    // makeSource() and makeOutput().
    followSource();
    followOutput();
}

QWidget* StudioConsole::makeSource(platform::clock::Clock& clock)
{
    PanelServices& services = m_model->services();
    auto* source = new QWidget;
    source->setObjectName(QStringLiteral("source"));
    auto* column = new QVBoxLayout(source);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(13);

    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    header->addWidget(new SignalMark, 0, Qt::AlignVCenter);
    header->addWidget(new MetalTitle, 0, Qt::AlignVCenter);
    header->addStretch(1);
    auto* picker = new MusicSourceMenu(services);
    picker->setLabelHidden(true);
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addWidget(picker, 0, Qt::AlignVCenter);
    header->addWidget(new MusicActionMenu(services), 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto* bodies = new QWidget;
    m_bodies = new QStackedLayout(bodies);
    // Both tiles start with the m_visible of this moment, which is still false while the
    // constructor runs. They must agree with it, because setWindowVisible() passes on changes
    // only.
    m_studioTile =
        new MusicTile(services, clock, MusicTile::Form::studio, MusicSurface::notch, m_visible, nullptr, [] {});
    m_bodies->addWidget(m_studioTile);

    // The room serves two bodies, the play button and the prompt. Button, notice and prompt tile
    // all sit in it, and followSource() shows the ones that apply.
    m_room = new QWidget;
    m_room->setObjectName(QStringLiteral("listening-room"));
    auto* room = new QHBoxLayout(m_room);
    room->setContentsMargins(0, 0, 0, 0);
    room->setSpacing(15);
    auto* grille = new SpeakerGrille;
    // The grille draws its shadow past the disc, so its frame is the disc's plus that bleed.
    grille->setFixedSize(SpeakerGrille::sizeFor(77));
    room->addWidget(grille, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* title = new FittedLabel(QStringLiteral("Listening room"), TextStyle{26, QFont::DemiBold, {}, -1});
    markAsHeading(*title);
    texts->addWidget(title);
    m_play = new ControlButton({}, true, true);
    m_play->setObjectName(QStringLiteral("studio-play"));
    m_play->setSymbol(QStringLiteral("play.fill"));
    // m_model is a QPointer and turns null when the model is destroyed, so a click after that does
    // nothing.
    connect(m_play, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->services().command(PlaybackAction::toggle());
    });
    texts->addWidget(m_play, 0, Qt::AlignLeft);
    m_notice = new FittedLabel({}, TextStyle{11}, FittedLabel::Ink::secondary, 2);
    texts->addWidget(m_notice);
    m_promptTile =
        new MusicTile(services, clock, MusicTile::Form::graphite, MusicSurface::notch, m_visible, nullptr, [] {});
    texts->addWidget(m_promptTile);
    room->addLayout(texts, 1);
    m_bodies->addWidget(m_room);
    column->addWidget(bodies);
    return source;
}

QWidget* StudioConsole::makeOutput()
{
    auto* output = new QWidget;
    output->setObjectName(QStringLiteral("output"));
    // The fixed width keeps the source side, which takes the rest of the row by its stretch of 1,
    // from shifting with the device's name.
    output->setFixedWidth(int(outputWidth));
    auto* column = new QVBoxLayout(output);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_dial = new Dial(Module::audio, m_model->reading(Module::audio, true), dialSize, false, true);
    column->addWidget(m_dial, 0, Qt::AlignHCenter);
    auto* device = new DeviceLine;
    device->setObjectName(QStringLiteral("studio-device"));
    // Kept as a plain QWidget because DeviceLine is local to this file. The casts in
    // followOutput() and deviceText() rely on nothing else being stored here.
    m_device = device;
    column->addWidget(device);
    return output;
}

void StudioConsole::followSource()
{
    if (!m_model)
        return;
    const PanelServices& services = m_model->services();
    m_body = bodyFor(services.musicAccess(), services.playback().title.has_value());
    // The playing body has a page of its own; the other two share the room. For example, connected
    // access without a title gives playButton, so the room comes up with its button shown and its
    // prompt tile hidden.
    m_bodies->setCurrentWidget(m_body == Body::playing ? static_cast<QWidget*>(m_studioTile) : m_room);
    const bool button = m_body == Body::playButton;
    m_play->setVisible(button);
    // An ampersand in a Qt button's text marks a shortcut key, so the player's title goes through
    // literalMnemonics first.
    m_play->setText(QStringLiteral("Play in ") + Text::literalMnemonics(services.musicTitle(services.musicSource())));
    m_play->setEnabled(!services.musicBusy());
    const auto& notice = services.musicNotice();
    m_notice->setText(notice.value_or(QString()));
    // The notice belongs to the button: its text is set in each case, but while a title plays or
    // the prompt is up it stays hidden.
    m_notice->setVisible(button && notice.has_value());
    m_promptTile->setVisible(m_body == Body::prompt);
}

void StudioConsole::followOutput()
{
    if (!m_model)
        return;
    // Runs for the volume preview as well as for the audio itself, so the dial is also brought up
    // to date while a volume is only being previewed.
    OutputVolumeDial::follow(*m_dial, *m_model);
    const auto device = m_model->audio().device();
    static_cast<DeviceLine*>(m_device)->setText(device ? device->name : QStringLiteral("Output unavailable"));
    // Without a device the tooltip is empty, while the line itself shows the fallback text.
    m_device->setToolTip(device ? device->name : QString());
}

QString StudioConsole::deviceText() const
{
    return static_cast<DeviceLine*>(m_device)->text();
}

void StudioConsole::setWindowVisible(bool visible)
{
    // Show events, hide events and the probe's reports can repeat a value; the tiles hear of real
    // changes only.
    if (visible == m_visible)
        return;
    m_visible = visible;
    m_studioTile->setWindowVisible(visible);
    m_promptTile->setWindowVisible(visible);
}

void StudioConsole::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Covers the whole console, since the probe answers for all of it.
    if (m_probe)
        m_probe->setGeometry(rect());
}

void StudioConsole::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // With a probe, being shown isn't yet being seen: this only asks for a new answer, which
    // arrives through the reported signal. Without one, being shown is enough.
    if (m_probe)
        m_probe->scheduleUpdate();
    else
        setWindowVisible(true);
}

void StudioConsole::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A console that leaves the screen stops its tiles' motion at once.
    setWindowVisible(false);
}

} // namespace vesk
