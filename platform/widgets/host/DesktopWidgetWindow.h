#pragma once

#include "platform/clock/Clock.h"
#include "platform/widgets/WidgetContent.h"
#include "platform/widgets/WidgetDescription.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <set>

class QAbstractButton;
class QLabel;

namespace platform::windows {
class Windows;
}

namespace platform::widgets {

// One widget on the desktop: a frameless, translucent window below the others on every desktop,
// never focused, holding the widget's content inside its margins. A drag outside the buttons moves
// it; a click asks for the widget's link. Its menu offers the families, editing, removal and the
// gallery. Main thread only.
class DesktopWidgetWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr double noticeSeconds = 4;

    DesktopWidgetWindow(QUuid id, WidgetDescription description, std::unique_ptr<WidgetContent> content,
        windows::Windows& windows, clock::Clock& clock);
    ~DesktopWidgetWindow() override;

    QUuid id() const { return m_id; }
    WidgetContent& content() const { return *m_content; }
    WidgetFamily family() const { return m_family; }
    // Resizes to the family, keeping the top-left corner where it is.
    void setFamily(WidgetFamily family);

    // Shows an entry; buttons whose intents still run stay disabled.
    void showEntry(const TimelineEntry& entry, const WidgetEnvironment& environment);

    // Keeps `button` disabled while its intent runs; the content's own states apply again after.
    void holdButton(QAbstractButton* button);
    void releaseButton(QAbstractButton* button);
    // Shows a failure over the widget for a few seconds.
    void showNotice(const QString& text);
    QString notice() const;

    // The menu the widget shows on a right click, built afresh each time.
    std::unique_ptr<class QMenu> makeMenu();

signals:
    // A click outside the content's buttons.
    void clicked();
    // The window was moved and has stood still for a moment.
    void settled();
    void familyChosen(platform::widgets::WidgetFamily family);
    void editRequested();
    void removeRequested();
    void galleryRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void reapplyHeld();

    QUuid m_id;
    WidgetDescription m_description;
    std::unique_ptr<WidgetContent> m_content;
    windows::Windows& m_windows;
    clock::Clock& m_clock;
    WidgetFamily m_family = WidgetFamily::small;
    QLabel* m_notice;
    clock::Handle m_noticeEnd;
    clock::Handle m_settle;
    std::set<QAbstractButton*> m_held;
    std::optional<QPoint> m_pressAt;  // global position of a press not yet a drag
    std::optional<QPoint> m_dragFrom; // where the pointer was at the last step of a drag
    bool m_settling = false;
};

} // namespace platform::widgets
