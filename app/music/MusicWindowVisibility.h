#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

namespace platform::windows {
class Windows;
}

namespace vesk {

// An invisible view that a music view places behind its visuals to learn whether it can really be
// seen: its window is seen (mapped, exposed, not minimised) and not closing, neither it nor an
// ancestor is hidden, and part of it lies inside its scroll area's visible part. Triggers within
// one turn of the event loop give one evaluation; a close gives false at once. `visible` changes
// only when an answer differs from it. It takes no clicks and is hidden from accessibility.
class MusicWindowVisibility final : public QWidget {
    Q_OBJECT

public:
    // `visible` is the owner's starting value.
    explicit MusicWindowVisibility(
        platform::windows::Windows& windows, bool visible = false, QWidget* parent = nullptr);

    bool visible() const { return m_visible; }
    // Queues one evaluation unless one is already queued.
    void scheduleUpdate();

signals:
    void visibleChanged(bool visible);
    // Every answer, changed or not: each evaluation and each close.
    void reported(bool visible);

protected:
    bool event(QEvent* event) override;

private:
    void follow();
    // Moves the registrations to the window and scroll area the probe now sits in.
    void rewire();
    void evaluate();
    void report(bool visible);
    // The part of the probe inside all its ancestors, in its own coordinates.
    QRect clipped() const;

    platform::windows::Windows& m_windows;
    QPointer<QWidget> m_window;
    QPointer<QAbstractScrollArea> m_scrollArea;
    bool m_visible;
    bool m_pending = false;
};

} // namespace vesk
