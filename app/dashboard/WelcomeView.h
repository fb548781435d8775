#pragma once

#include "app/dashboard/SheetView.h"
#include "app/pet/CompanionSkin.h"
#include "shared/MusicSource.h"

#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class QAbstractButton;
class QStackedLayout;

namespace platform::clock {
class Clock;
}

namespace vesk {

class Animator;
class ControlButton;
class CrossFade;
class DeskEditHistory;
class FittedLabel;
class InkText;
class LauncherController;
class PlainButton;
class QuickPanelController;
class VeskModel;

// The first-run sheet: which player the user listens to, which pet walks the desk, and the
// launcher's shortcut, in three steps that only go forward. The music step sets up the music desk
// while the starter offer is open; "Skip", "Done" and "Try it now" close the offer.
class WelcomeView final : public SheetView {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 580;
    static constexpr int contentHeight = 150;
    static constexpr double stepDuration = 0.2;
    static constexpr int steps = 3;

    WelcomeView(VeskModel& model, QuickPanelController& panel, DeskEditHistory& history, LauncherController& launcher,
        platform::clock::Clock& clock, QWidget* parent = nullptr);
    ~WelcomeView() override;

    // 0 music, 1 pet, 2 launcher.
    int step() const { return m_step; }
    MusicSource source() const { return m_source; }
    void setSource(MusicSource source);
    // None is "No pet".
    std::optional<CompanionSkin> pet() const { return m_pet; }
    void setPet(std::optional<CompanionSkin> pet);
    bool spotifyInstalled() const { return m_spotifyInstalled; }
    // A music card as drawn: its title, its note ("Not installed") and whether it shows the
    // player's own icon rather than the note symbol.
    QString cardTitle(MusicSource source) const;
    QString cardNote(MusicSource source) const;
    bool showsPlayerIcon(MusicSource source) const;

    // The buttons' actions.
    void skip();
    void notNow();
    void continueMusic();
    void continuePet();
    void done();
    void tryLauncher();

    // What the current step shows.
    QString title() const;
    QString subtitle() const;
    QString hint() const;
    // Where the marks stand on their way to `step`: a whole number once the change is over.
    double marksPosition() const { return m_marks; }
    // The step before a change, fading out over the new one; none once it has gone.
    std::optional<double> fadeOpacity() const;

    static QString stepTitle(int step);
    static QString stepSubtitle(int step);

signals:
    void dismiss();

protected:
    // Return presses the step's prominent button, Escape "Skip", from anywhere in the sheet.
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Card;
    class Marks;
    class KeyCaps;

    void go(int step);
    void refresh();
    QWidget* musicCards();
    QWidget* petCards();

    VeskModel& m_model;
    QuickPanelController& m_panel;
    DeskEditHistory& m_history;
    LauncherController& m_launcher;
    std::unique_ptr<Animator> m_animator;
    int m_step = 0;
    MusicSource m_source = MusicSource::appleMusic;
    std::optional<CompanionSkin> m_pet = CompanionSkin::pip;
    bool m_spotifyInstalled = false;
    double m_marks = 0;
    int m_marksAnimation = 0;
    int m_fadeAnimation = 0;

    Marks* m_marksView = nullptr;
    InkText* m_title = nullptr;
    FittedLabel* m_subtitle = nullptr;
    QStackedLayout* m_content = nullptr;
    FittedLabel* m_hint = nullptr;
    std::map<MusicSource, Card*> m_musicCards;
    std::map<std::optional<CompanionSkin>, Card*> m_petCards;
    PlainButton* m_skip = nullptr;
    ControlButton* m_noMusic = nullptr;
    ControlButton* m_music = nullptr;
    ControlButton* m_petButton = nullptr;
    ControlButton* m_done = nullptr;
    ControlButton* m_launcherButton = nullptr;
    QPointer<CrossFade> m_fade;
};

} // namespace vesk
