#pragma once

#include "shared/CalendarContext.h"
#include "shared/VeskFinish.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

namespace vesk {

class ControlButton;
class DeskCompanion;

// "Focus buddy": whether the pet keeps focus sessions company, until when it stays quiet while it
// does, the way to the focus controls and a preview of the end-of-session celebration. It shows
// the pet's values and calls its operations; nothing is kept here. Main thread only.
class PetFocusSection final : public QWidget {
    Q_OBJECT

public:
    static inline const QString caption = QStringLiteral(
        "During a Tallowmere focus session, your buddy puts on headphones and pauses walking, dancing and speech. "
        "Your chosen accessory returns afterwards. A completed session gets a small celebration; ending it early "
        "stays quiet.");
    static inline const QString previewCaption =
        QStringLiteral("The preview only shows the animation. It doesn\u2019t start or complete a session.");

    // `calendar` gives the user's zone and locale for the end time.
    PetFocusSection(DeskCompanion& pet, VeskFinish finish, std::function<void()> openFocus,
        std::function<CalendarContext()> calendar, QWidget* parent = nullptr);

    void setFinish(VeskFinish finish);
    QCheckBox& buddyToggle() const { return *m_buddy; }
    // The "Quiet until" row, shown while the pet keeps a session company.
    QWidget& statusRow() const { return *m_status; }
    QLabel& statusText() const { return *m_statusText; }
    ControlButton& openButton() const { return *m_open; }
    ControlButton& previewButton() const { return *m_preview; }

private:
    void sync();

    QPointer<DeskCompanion> m_pet;
    VeskFinish m_finish;
    std::function<void()> m_openFocus;
    std::function<CalendarContext()> m_calendar;
    QCheckBox* m_buddy;
    QWidget* m_status;
    QLabel* m_symbol;
    QLabel* m_statusText;
    ControlButton* m_open;
    ControlButton* m_preview;
};

} // namespace vesk
