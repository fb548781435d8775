/*
 * Walks a new user through three steps, choosing a player, choosing a pet and learning the
 * launcher's shortcut. The step is held in m_step: go() changes it and starts the animations, and
 * refresh() brings texts, cards and buttons into line with it. A click on a card stores the choice
 * in m_source or m_pet and changes nothing outside the view; the Continue buttons hand it to the
 * music services or the companion before moving on. Skip, Done and the launcher button mark the
 * setup as finished and emit dismiss. Cards and marks paint themselves from values the view sets,
 * so a change of state has to be followed by refresh() or an update.
 */
#include "app/dashboard/WelcomeView.h"

#include "app/dashboard/CrossFade.h"
#include "app/dashboard/DeskSetupProgress.h"
#include "app/dashboard/DeskStarter.h"
#include "app/dashboard/PlainButton.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/PanelServices.h"
#include "app/pet/CompanionArtwork.h"
#include "app/pet/DeskCompanion.h"
#include "app/shell/VeskModel.h"
#include "app/tools/launcher/LauncherController.h"
#include "shared/Json.h"
#include "shared/Text.h"
#include "shared/design/Accessibility.h"
#include "shared/design/Animation.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace vesk {

namespace {

const TextStyle titleStyle{15, QFont::DemiBold};
const TextStyle noteStyle{11};
constexpr double cardGap = 9;

// The icon a player's desktop entry names: a theme icon, or an image file.
QIcon entryIcon(const std::optional<QString>& name)
{
    // A null icon is the answer for a missing name, a missing file and an unknown theme name
    // alike. The card then draws its symbol, and showsPlayerIcon() returns false.
    if (!name || name->isEmpty())
        return {};
    const QFileInfo file(*name);
    // An absolute path such as "/opt/player/icon.png" is taken as a file and must exist; a bare
    // name such as "player" is looked up in the icon theme.
    if (file.isAbsolute())
        return file.isFile() ? QIcon(*name) : QIcon();
    return QIcon::hasThemeIcon(*name) ? QIcon::fromTheme(*name) : QIcon();
}

QColor faded(QColor color, double alpha)
{
    // Scales the alpha the colour already has instead of replacing it: 0.5 faded by 0.12 gives
    // 0.06.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace

// One choice of a step: its picture over its title (and a note), on a rounded ground that takes
// the finish's accent while chosen. Checked is the selected trait assistive tools read.
class WelcomeView::Card final : public QAbstractButton {
public:
    // What the card draws: the sprite if there is one, else the icon, else the symbol. The weight
    // and the secondary flag matter for the symbol only.
    struct Picture {
        QIcon icon;     // an application's icon, 62 points square
        QImage sprite;  // a pet, unsmoothed, fitted into 72 points
        QString symbol; // else a symbol, 34 points
        QFont::Weight weight = QFont::Light;
        bool secondary = false;
        // The side of the square the picture is centred in, and its share of the card's stacked
        // height. Players keep this default; refresh() sets 72 for the pet cards.
        double height = 62;
    };

    Card(const QString& name, const QString& title)
    {
        setObjectName(name);
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    void setPicture(Picture picture)
    {
        m_picture = std::move(picture);
        update();
    }
    const Picture& picture() const { return m_picture; }
    void setNote(const QString& note)
    {
        // The note is also the accessible description, so a reason such as "Not installed" is
        // spoken as well as drawn.
        m_note = note;
        setAccessibleDescription(note);
        update();
    }
    const QString& note() const { return m_note; }

protected:
    // A click leaves the checked state alone. Its handler stores the choice, and refresh() then
    // checks the one card that matches; by default a checkable button would flip itself before the
    // choice was stored, and a click on the chosen card would uncheck it.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        const Environment environment = ViewEnvironment::of(this);
        const ColorScheme scheme = environment.scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(!isEnabled() ? 0.5 : isDown() ? 0.72 : 1.0);
        const QRectF box = rect();
        const bool chosen = isChecked();
        painter.fillPath(Shapes::continuousRoundedRect(box, 15),
            chosen ? faded(activeFill(environment.finish, scheme), 0.12) : Finish::surface(scheme));
        Shapes::strokeInsideRoundedRect(
            painter, box, 15, chosen ? QPen(accent(environment.finish, scheme), 2) : QPen(Finish::line(scheme), 1));

        const FittedText title(text(), titleStyle);
        const FittedText note(m_note, noteStyle);
        // Picture, title and note are stacked and centred as one block, with the gap counted for
        // the note only if there is one. With a title 18 high and a note 14 high this is 62 + 9 +
        // 18 + 9 + 14 = 112, so in a card 200 high the block starts at 44.
        double total = m_picture.height + cardGap + title.height();
        if (!m_note.isEmpty())
            total += cardGap + note.height();
        double y = (height() - total) / 2;
        const double side = m_picture.height;
        const QRectF picture((width() - side) / 2, y, side, side);
        if (!m_picture.sprite.isNull()) {
            painter.save();
            // Smoothing is off so that the pixels of an enlarged sprite keep hard edges. The
            // sprite keeps its proportions: one of 24 by 16 becomes 72 by 48 in a square of 72,
            // with 12 free above and below.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            const QSizeF fitted = QSizeF(m_picture.sprite.size()).scaled(picture.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(picture.center().x() - fitted.width() / 2,
                                  picture.center().y() - fitted.height() / 2, fitted.width(), fitted.height()),
                m_picture.sprite);
            painter.restore();
        } else if (!m_picture.icon.isNull()) {
            m_picture.icon.paint(&painter, picture.toRect());
        } else {
            // The symbol's own side differs from the square's, so it is centred in the square to
            // line up with the icons of the neighbouring cards.
            const double symbolSide = Symbols::side(34);
            Symbols::draw(painter, m_picture.symbol,
                QRectF((width() - symbolSide) / 2, y + (side - symbolSide) / 2, symbolSide, symbolSide),
                m_picture.secondary ? Finish::secondary(scheme) : Finish::text(scheme), m_picture.weight);
        }
        // Moves on by the whole square, whatever was drawn in it, so titles line up across cards
        // with equal picture heights and equal notes.
        y += side + cardGap;
        title.draw(painter, QRectF(8, y, width() - 16, title.height()), Finish::text(scheme), Qt::AlignHCenter);
        if (!m_note.isEmpty()) {
            y += title.height() + cardGap;
            note.draw(painter, QRectF(8, y, width() - 16, note.height()), Finish::secondary(scheme), Qt::AlignHCenter);
        }
    }

private:
    Picture m_picture;
    QString m_note;
};

// The three step marks: the current one wide, it and those passed in the finish's accent.
class WelcomeView::Marks final : public QWidget {
public:
    explicit Marks(const double& position) : m_position(position)
    {
        setObjectName(QStringLiteral("welcome-marks"));
        // Room for one wide mark and the narrow rest: 26 + 2 × 12 + 2 × 6 = 62 for three steps.
        // The widths keep that sum during a move too, so the row needs no new layout.
        setFixedSize(wide + narrow * (steps - 1) + gap * (steps - 1), 5);
    }

    static constexpr double wide = 26;
    static constexpr double narrow = 12;
    static constexpr double gap = 6;

    // The width and how far towards the accent each mark is at `position`.
    static double widthAt(int index, double position)
    {
        // A mark is at its widest when the position is on it and narrow from one step away. At
        // position 0.5 the widths are 19, 19 and 12, which add up to the same 50 as 26, 12 and 12
        // at position 0.
        return narrow + (wide - narrow) * std::max(0.0, 1 - std::abs(position - index));
    }
    // Marks already passed stay at 1 and the next one fills as the position nears it: at 0.5 the
    // three marks have 1, 0.5 and 0.
    static double accentAt(int index, double position) { return std::clamp(position - index + 1, 0.0, 1.0); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Environment environment = ViewEnvironment::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        double x = 0;
        for (int i = 0; i < steps; ++i) {
            const double w = widthAt(i, m_position);
            const double t = accentAt(i, m_position);
            const QColor from = Finish::line(environment.scheme);
            const QColor to = accent(environment.finish, environment.scheme);
            // Each channel is mixed separately, alpha included, since the line colour and the
            // accent may differ in opacity.
            const QColor fill = QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                float(from.greenF() + (to.greenF() - from.greenF()) * t),
                float(from.blueF() + (to.blueF() - from.blueF()) * t),
                float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
            painter.fillPath(Shapes::capsule(QRectF(x, 0, w, height())), fill);
            x += w + gap;
        }
    }

private:
    // A reference to the view's m_marks, not a copy: the animation in go() writes the value there
    // and then asks for a repaint.
    const double& m_position;
};

// Alt + Space as two key caps, read as one element.
class WelcomeView::KeyCaps final : public QWidget {
public:
    KeyCaps()
    {
        setObjectName(QStringLiteral("welcome-keys"));
        setAccessibleName(QStringLiteral("Alt and Space"));
        setFixedHeight(contentHeight);
    }

    static constexpr double capHeight = 86;
    static constexpr double altWidth = 92;
    static constexpr double spaceWidth = 250;
    static constexpr double spacing = 14;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = ViewEnvironment::of(this).scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const FittedText plus(QStringLiteral("+"), TextStyle{22, QFont::Light});
        // Both caps, the plus and the two gaps are centred together: 92 + 14 + 14 + 250 is 370,
        // and with a plus 14 wide the total is 384, which starts at 58 in a width of 500.
        const double total = altWidth + spacing + plus.width() + spacing + spaceWidth;
        double x = (width() - total) / 2;
        const double top = (height() - capHeight) / 2;
        cap(painter, QRectF(x, top, altWidth, capHeight), QStringLiteral("Alt"), scheme);
        x += altWidth + spacing;
        plus.draw(painter, QRectF(x, 0, plus.width() + 1, height()), Finish::secondary(scheme), Qt::AlignLeft);
        x += plus.width() + spacing;
        cap(painter, QRectF(x, top, spaceWidth, capHeight), QStringLiteral("Space"), scheme);
    }

private:
    static void cap(QPainter& painter, const QRectF& box, const QString& key, ColorScheme scheme)
    {
        const QPainterPath shape = Shapes::continuousRoundedRect(box, 14);
        // The shadow is the cap's own shape moved down by 3, at an alpha of 36 of 255 (0.14 × 255
        // = 35.7, rounded). The cap painted over it leaves only the lower edge to see.
        painter.fillPath(shape.translated(0, 3), QColor(0, 0, 0, int(std::lround(0.14 * 255))));
        painter.fillPath(shape, Finish::surface(scheme));
        Shapes::strokeInsideRoundedRect(painter, box, 14, QPen(Finish::line(scheme), 1));
        FittedText(key, TextStyle{25, QFont::Medium}).draw(painter, box, Finish::text(scheme), Qt::AlignCenter);
    }
};

QString WelcomeView::stepTitle(int step)
{
    switch (step) {
    case 0:
        return QStringLiteral("What do you listen to?");
    case 1:
        return QStringLiteral("Pick a companion.");
    // Steps beyond the second share the last texts, in line with refresh(), which also stops at
    // the last page.
    default:
        return QStringLiteral("One shortcut to remember.");
    }
}

QString WelcomeView::stepSubtitle(int step)
{
    switch (step) {
    case 0:
        return QStringLiteral("Your music shows in the notch and on your desktop.");
    case 1:
        return QStringLiteral("It walks along your panel and dances to your music.");
    default:
        return QStringLiteral("Press it anywhere. Open apps, find files, do sums.");
    }
}

WelcomeView::WelcomeView(VeskModel& model, QuickPanelController& panel, DeskEditHistory& history,
    LauncherController& launcher, platform::clock::Clock& clock, QWidget* parent)
    : SheetView(sheetWidth, parent),
      m_model(model),
      m_panel(panel),
      m_history(history),
      m_launcher(launcher),
      m_animator(std::make_unique<Animator>(clock, ViewEnvironment::reduceMotionOf(this)))
{
    setObjectName(QStringLiteral("welcome-sheet"));

    PanelServices& services = model.services();
    // Asked once and kept: the cards' enabled state, their notes and the check in setSource() all
    // rest on this answer for as long as the view lives.
    m_spotifyInstalled = services.musicApplication(MusicSource::spotify).has_value();
    m_source = services.musicSource();
    // A disabled card must not start out as the chosen one. Only the view's own choice changes
    // here; the services hear of it in continueMusic().
    if (m_source == MusicSource::spotify && !m_spotifyInstalled)
        m_source = MusicSource::appleMusic;

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(30, 30, 30, 30);
    stack->setSpacing(22);

    auto* progress = new QHBoxLayout;
    progress->setSpacing(6);
    m_marksView = new Marks(m_marks);
    progress->addWidget(m_marksView, 0, Qt::AlignVCenter);
    progress->addStretch(1);
    m_skip = new PlainButton({}, QStringLiteral("Skip"), TextStyle{12}, InkText::Ink::secondary);
    m_skip->setObjectName(QStringLiteral("welcome-skip"));
    connect(m_skip, &QAbstractButton::clicked, this, &WelcomeView::skip);
    progress->addWidget(m_skip, 0, Qt::AlignVCenter);
    stack->addLayout(progress);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(7);
    m_title = new InkText({}, {}, TextStyle{30, QFont::DemiBold, Fonts::Design::standard, -1});
    m_title->setObjectName(QStringLiteral("welcome-title"));
    markAsHeading(*m_title);
    heading->addWidget(m_title);
    m_subtitle = new FittedLabel({}, TextStyle{14}, FittedLabel::Ink::secondary, 2);
    m_subtitle->setObjectName(QStringLiteral("welcome-subtitle"));
    heading->addWidget(m_subtitle);
    stack->addLayout(heading);

    auto* content = new QWidget;
    content->setFixedHeight(contentHeight);
    m_content = new QStackedLayout(content);
    // The order of these three pages is the order of the steps, because refresh() uses m_step as
    // the page index.
    m_content->addWidget(musicCards());
    m_content->addWidget(petCards());
    m_content->addWidget(new KeyCaps);
    stack->addWidget(content);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    m_hint = new FittedLabel({}, TextStyle{11}, FittedLabel::Ink::secondary, 3);
    m_hint->setObjectName(QStringLiteral("welcome-hint"));
    // Holds the row's height when hint() is empty, as on the last step while the shortcut works.
    m_hint->setMinimumHeight(36);
    actions->addWidget(m_hint, 1);
    // Makes a button, connects it and appends it to the row. The buttons of all steps are made
    // here in their order from left to right, and refresh() shows those of the current step.
    const auto button = [this, actions](const QString& title, bool prominent, const QString& name, auto action) {
        auto* made = new ControlButton(title, prominent);
        made->setObjectName(name);
        connect(made, &ControlButton::clicked, this, action);
        actions->addWidget(made, 0, Qt::AlignVCenter);
        return made;
    };
    m_noMusic = button(QStringLiteral("Not now"), false, QStringLiteral("welcome-no-music"), &WelcomeView::notNow);
    m_music = button(QStringLiteral("Continue"), true, QStringLiteral("welcome-music"), &WelcomeView::continueMusic);
    m_petButton = button(QStringLiteral("Continue"), true, QStringLiteral("welcome-pet"), &WelcomeView::continuePet);
    m_done = button(QStringLiteral("Done"), false, QStringLiteral("welcome-done"), &WelcomeView::done);
    m_launcherButton =
        button(QStringLiteral("Try it now"), true, QStringLiteral("welcome-launcher"), &WelcomeView::tryLauncher);
    stack->addLayout(actions);

    // Two things outside the view change what it shows: the finish decides how the pets are drawn,
    // and a failed hot key changes the last step's hint.
    connect(&model, &VeskModel::finishChanged, this, &WelcomeView::refresh);
    connect(&launcher, &LauncherController::hotKeyFailedChanged, this, &WelcomeView::refresh);
    // The title, the subtitle and the hint were made empty and no card is checked yet. This fills
    // them in, and needs each card and button to exist.
    refresh();
}

WelcomeView::~WelcomeView() = default;

QWidget* WelcomeView::musicCards()
{
    auto* row = new QWidget;
    auto* cards = new QHBoxLayout(row);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(14);
    PanelServices& services = m_model.services();
    for (MusicSource source : Music::allSources) {
        auto* card =
            new Card(QStringLiteral("welcome-") + rawText(source), Text::sentence(services.musicTitle(source)));
        // Only Spotify is tested for being installed; other sources count as available.
        const bool installed = source != MusicSource::spotify || m_spotifyInstalled;
        Card::Picture picture;
        picture.icon = entryIcon(services.musicApplicationIcon(source));
        // Set even when there is an icon, since the card falls back to it only if the icon is
        // null.
        picture.symbol = QStringLiteral("music.note");
        card->setPicture(picture);
        card->setEnabled(installed);
        card->setNote(installed ? QString() : QStringLiteral("Not installed"));
        connect(card, &Card::clicked, this, [this, source] { setSource(source); });
        m_musicCards[source] = card;
        cards->addWidget(card, 1);
    }
    return row;
}

QWidget* WelcomeView::petCards()
{
    auto* row = new QWidget;
    auto* cards = new QHBoxLayout(row);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(14);
    // The empty optional is a choice of its own, "No pet". It serves as a key of m_petCards like
    // the two skins and equals an empty m_pet in refresh().
    for (std::optional<CompanionSkin> pet :
        {std::optional(CompanionSkin::pip), std::optional(CompanionSkin::relay), std::optional<CompanionSkin>()}) {
        auto* card = pet ? new Card(QStringLiteral("welcome-pet-") + rawText(*pet), skin::title(*pet))
                         : new Card(QStringLiteral("welcome-pet-none"), QStringLiteral("No pet"));
        connect(card, &Card::clicked, this, [this, pet] { setPet(pet); });
        // No picture is set here: refresh() makes the pictures anew each time, because they depend
        // on the finish.
        m_petCards[pet] = card;
        cards->addWidget(card, 1);
    }
    return row;
}

QString WelcomeView::cardTitle(MusicSource source) const
{
    // at() throws for a source without a card. musicCards() makes one for each entry of
    // Music::allSources, so those can be asked for once the view is built.
    return m_musicCards.at(source)->text();
}

QString WelcomeView::cardNote(MusicSource source) const
{
    return m_musicCards.at(source)->note();
}

bool WelcomeView::showsPlayerIcon(MusicSource source) const
{
    return !m_musicCards.at(source)->picture().icon.isNull();
}

void WelcomeView::setSource(MusicSource source)
{
    // The disabled card already stops a click; this also covers a direct call, so that m_source
    // can't become Spotify while it isn't installed.
    if (source == MusicSource::spotify && !m_spotifyInstalled)
        return;
    m_source = source;
    refresh();
}

void WelcomeView::setPet(std::optional<CompanionSkin> pet)
{
    // Held in the view only. The companion changes in continuePet(), so the user can try the cards
    // freely.
    m_pet = pet;
    refresh();
}

void WelcomeView::refresh()
{
    // Everything here is set from the current state and nothing is toggled, so it may run at any
    // time and as often as needed.
    m_title->setText(stepTitle(m_step));
    m_subtitle->setText(stepSubtitle(m_step));
    m_hint->setText(hint());
    // A step beyond the last stays on the last page, just as the texts and the buttons for a step
    // of 2 or more do.
    m_content->setCurrentIndex(std::min(m_step, steps - 1));
    m_noMusic->setVisible(m_step == 0);
    m_music->setVisible(m_step == 0);
    m_petButton->setVisible(m_step == 1);
    m_done->setVisible(m_step >= 2);
    m_launcherButton->setVisible(m_step >= 2);
    for (auto& [source, card] : m_musicCards)
        card->setChecked(source == m_source);
    const bool monochrome = m_model.finish() == VeskFinish::monochrome;
    for (auto& [pet, card] : m_petCards) {
        // Exactly one pet card matches: two empty optionals are equal, so "No pet" is checked when
        // m_pet is empty.
        card->setChecked(pet == m_pet);
        Card::Picture picture;
        // Set for the "No pet" symbol as well, so that its title stands level with those of the
        // pets.
        picture.height = 72;
        if (pet) {
            picture.sprite = artwork::sprite(*pet, 0, CompanionPose::walk, monochrome);
        } else {
            picture.symbol = QStringLiteral("nosign");
            picture.weight = QFont::ExtraLight;
            picture.secondary = true;
        }
        card->setPicture(picture);
    }
    // The marks take their colours from the finish when they paint, so a change of finish needs
    // this even if the position stays.
    m_marksView->update();
    update();
}

QString WelcomeView::title() const
{
    return stepTitle(m_step);
}

QString WelcomeView::subtitle() const
{
    return stepSubtitle(m_step);
}

QString WelcomeView::hint() const
{
    switch (m_step) {
    case 0:
        return QStringLiteral("Tallowmere controls your player through the desktop’s media controls; nothing asks "
                              "for permission.");
    case 1:
        return QStringLiteral("Change or hide it any time in Settings.");
    default:
        return m_launcher.hotKeyFailed()
            ? QStringLiteral("Another app already uses this shortcut. The Launcher is also in the tray menu.")
            : QString();
    }
}

std::optional<double> WelcomeView::fadeOpacity() const
{
    // Empty while no fade runs, which keeps "no overlay" apart from an overlay that has reached an
    // opacity of 0.
    if (!m_fade)
        return std::nullopt;
    return m_fade->opacity();
}

void WelcomeView::go(int step)
{
    const int from = m_step;
    // Going to the current step would only fade the view into itself.
    if (step == from)
        return;
    const bool still = ViewEnvironment::of(this).reduceMotion;
    QPixmap before;
    // The picture has to be taken while the old step is still shown, so before m_step changes and
    // refresh() runs. With reduced motion or a hidden view it stays null, and no fade follows.
    if (!still && isVisible())
        before = grab();
    m_step = step;
    // Both animations of an earlier move are stopped first. The fade's callbacks hold a bare
    // pointer to its overlay, so it must not run on once the overlay is deleted below.
    m_animator->cancel(m_marksAnimation);
    m_animator->cancel(m_fadeAnimation);
    delete m_fade;
    if (still) {
        // Jumps straight to the new place; refresh() below repaints the marks.
        m_marks = step;
    } else {
        // Starts from where the marks stand, not from the old step's number: a move to step 2
        // begun when the position is 0.6 runs from 0.6 to 2.
        m_marksAnimation = m_animator->animate(m_marks, step, Timing::easeInOut(stepDuration), [this](double at) {
            m_marks = at;
            m_marksView->update();
        });
    }
    // Puts the new step in place at once, so that it already lies under the overlay as the old
    // picture fades from 1 to 0.
    refresh();
    if (before.isNull())
        return;
    auto* fade = new CrossFade(before, QStringLiteral("welcome-fade"), this);
    fade->show();
    // The overlay is a child among the view's other widgets and must be on top of them to hide the
    // new step at first.
    fade->raise();
    m_fade = fade;
    m_fadeAnimation = m_animator->animate(
        1, 0, Timing::easeInOut(stepDuration), [fade](double opacity) { fade->setOpacity(opacity); },
        [this, fade] {
            // Clears m_fade only if it still names this overlay, so that a newer fade isn't
            // forgotten. The overlay deleted next is the one this animation was started for.
            if (m_fade == fade)
                m_fade = nullptr;
            delete fade;
        });
}

void WelcomeView::skip()
{
    // Finished before the signal goes out, so that whoever handles dismiss directly already finds
    // the setup done. Choices not yet confirmed with Continue are dropped.
    m_panel.setupProgress().finish();
    emit dismiss();
}

void WelcomeView::notNow()
{
    // Moves on without a starter desk and without touching the music services; the card chosen on
    // this step has no effect.
    go(1);
}

void WelcomeView::continueMusic()
{
    // Once the offer is done (a tour opened again) the desk is the user's own.
    if (m_panel.setupProgress().shouldOffer())
        deskStarters::apply(DeskStarter::music, m_panel, m_history);
    PanelServices& services = m_model.services();
    // If the chosen player is already the services' source there is nothing to select, and it is
    // asked to connect. Otherwise, after another card was picked or the constructor fell back from
    // Spotify, the new source is selected.
    if (services.musicSource() == m_source)
        services.connectMusic();
    else
        services.selectMusicSource(m_source);
    go(1);
}

void WelcomeView::continuePet()
{
    DeskCompanion& pet = m_panel.pet();
    // The skin comes before the switch, so that a pet just turned on doesn't begin in its former
    // skin. "No pet" leaves the stored skin alone and only turns the companion off.
    if (m_pet)
        pet.setSkin(*m_pet);
    pet.setEnabled(m_pet.has_value());
    go(2);
}

void WelcomeView::done()
{
    m_panel.setupProgress().finish();
    emit dismiss();
}

void WelcomeView::tryLauncher()
{
    m_panel.setupProgress().finish();
    emit dismiss();
    // Comes after dismiss, so the sheet is told to go before the launcher appears. m_launcher is
    // read here, which means the view must outlive the handling of the signal.
    m_launcher.show(LauncherPage::search);
}

void WelcomeView::keyPressEvent(QKeyEvent* event)
{

    switch (event->key()) {
    case Qt::Key_Escape:
        skip();
        return;
    // Return and the keypad's Enter press the step's prominent button through click(), so the
    // keyboard takes the same path as the mouse: Continue on the first two steps, the launcher on
    // the last.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        (m_step == 0 ? m_music : m_step == 1 ? m_petButton : m_launcherButton)->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace vesk
