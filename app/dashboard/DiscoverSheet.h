#pragma once

#include "app/dashboard/DeskLesson.h"

#include <QWidget>

#include <map>
#include <set>

class QAbstractButton;

namespace vesk {

class ControlButton;
class InkText;

// Discover: the eight lessons listed on the left, the chosen one on the right with its heading, its
// paragraph and one action. The sheet never acts itself: the action hands the lesson to whoever
// shows the sheet, and "Done" (or Escape, on its dialog) asks to close it.
class DiscoverSheet final : public QWidget {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 584;
    static constexpr int sheetHeight = 332;
    static constexpr int listWidth = 153;

    // Lessons whose action leads nowhere yet keep it disabled.
    explicit DiscoverSheet(std::set<DeskLesson> unavailable = {}, QWidget* parent = nullptr);

    DeskLesson lesson() const { return m_lesson; }
    void setLesson(DeskLesson lesson);

    QAbstractButton& row(DeskLesson lesson) const;
    QAbstractButton& actionButton() const;
    ControlButton& doneButton() const { return *m_done; }
    // What the lesson panel shows now.
    QString heading() const;
    QString copy() const;
    bool badgeShown() const;

signals:
    void perform(DeskLesson lesson);
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;
    // The finish is the window's, known once the sheet is on screen.
    void showEvent(QShowEvent* event) override;

private:
    class Row;
    class Copy;
    class Capsule;
    class LessonPanel;

    void refresh();

    std::set<DeskLesson> m_unavailable;
    DeskLesson m_lesson = DeskLesson::desk;
    std::map<DeskLesson, Row*> m_rows;
    ControlButton* m_done = nullptr;
    InkText* m_symbol = nullptr;
    InkText* m_badge = nullptr;
    InkText* m_heading = nullptr;
    Copy* m_copy = nullptr;
    Capsule* m_action = nullptr;
};

} // namespace vesk
