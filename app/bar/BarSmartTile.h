#pragma once

#include "app/bar/BarTile.h"
#include "app/bar/DesktopBarModule.h"
#include "app/panel/AgendaEvent.h"
#include "shared/Battery.h"
#include "shared/FocusSession.h"

#include <QUrl>

#include <optional>
#include <vector>

namespace vesk {

class BarButton;
class FittedLabel;

// What the smart tile weighs.
struct BarSmartInputs {
    std::vector<AgendaEvent> agenda;
    std::optional<Battery> battery;
    std::optional<FocusSession> session;
    std::vector<DesktopBarModule> modules;
    bool musicPlaying = false;
    std::optional<QString> trackTitle;
};

// What the smart tile shows at one moment and where pressing it leads.
struct BarSmartChoice {
    enum class Action { meetingLink, calendar, power, sessions, music };

    QString symbol;
    QString kicker;
    QString title;
    Action action = Action::sessions;
    QUrl link; // the meeting's, for `meetingLink`

    bool operator==(const BarSmartChoice&) const = default;
};

// The smart module: one button naming what most deserves attention now: a meeting, a battery
// running out, the focus session's time left, the track playing, else setting up a session.
// Evaluated at every 15-second firing and again, with that firing's date, when an input changes.
class BarSmartTile final : public BarTile {
    Q_OBJECT

public:
    explicit BarSmartTile(BarTileContext context, QWidget* parent = nullptr);

    // The choice at `date`, by the first rule that applies.
    static BarSmartChoice choose(const BarSmartInputs& inputs, Date date);
    BarSmartInputs inputs() const;
    // Leads where the choice says: the meeting's link, a section of the dashboard or the sessions.
    static void perform(const BarSmartChoice& choice, QuickPanelController& panel);

    void setScheduleDate(Date date) override;

    BarButton* button() const { return m_button; }
    const BarSmartChoice& choice() const { return m_choice; }
    // Shows a choice until the next evaluation.
    void display(const BarSmartChoice& choice);

protected:
    void relayout() override;

private:
    void follow();

    BarButton* m_button = nullptr;
    FittedLabel* m_kicker = nullptr;
    FittedLabel* m_title = nullptr;         // horizontal: one line at 12
    FittedLabel* m_titleVertical = nullptr; // vertical: two lines at 10
    BarSmartChoice m_choice;
    Date m_date;
};

} // namespace vesk
