/*
 * Wraps one widget's content in a desktop window and turns mouse input, menu choices and moves
 * into signals for its owner. A left press either becomes a drag, which moves the window step by
 * step, or ends as a click; m_pressAt and m_dragFrom tell which is under way. Moves of the visible
 * window restart a timer that reports the resting place once. Buttons with a running intent are
 * kept in m_held, which is applied again after each entry.
 */
#include "platform/widgets/host/DesktopWidgetWindow.h"

#include "platform/widgets/WidgetOutline.h"
#include "platform/windows/InputShape.h"
#include "platform/windows/Windows.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace platform::widgets {

namespace {

// How long the window must stand still before a move counts as finished.
constexpr double settleSeconds = 0.5;

} // namespace

DesktopWidgetWindow::DesktopWidgetWindow(QUuid id, WidgetDescription description,
    std::unique_ptr<WidgetContent> content, windows::Windows& windows, clock::Clock& clock)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_id(id),
      m_description(std::move(description)),
      m_content(std::move(content)),
      m_windows(windows),
      m_clock(clock),
      m_notice(new QLabel(this))
{
    setObjectName(QStringLiteral("desktop-widget"));
    setWindowTitle(m_description.name);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // The content now has two owners, the unique pointer and the Qt parent. The member is
    // destroyed first and takes itself off the parent's child list, so it is deleted only once.
    m_content->setParent(this);
    const double margin = m_description.contentMargins ? contentMargin : 0;
    m_content->setContentsMargins(int(margin), int(margin), int(margin), int(margin));
    // Slots run in the order they were connected. DesktopWidgets connects its own after this
    // constructor, so the button is already held when the intent starts, even if that finishes at
    // once.
    connect(m_content.get(), &WidgetContent::intentRequested, this,
        [this](const ipc::IntentRequest&, QAbstractButton* button) { holdButton(button); });

    m_notice->setObjectName(QStringLiteral("desktop-widget-notice"));
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(20, 20, 22, 225); color: white; border-radius: 10px; padding: 8px; }"));
    m_notice->hide();

    windows.setLevel(*this, windows::Level::below);
    windows.setAllDesktops(*this, true);
    windows.setSkipsTaskbar(*this, true);
    windows.setSkipsPager(*this, true);
    windows.setNonActivating(*this, true);
    windows.setOutline(*this, [](const QSizeF& size) { return widgetOutline(QRectF(QPointF(), size)); });
    windows::setInputOutline(*this, [](const QSizeF& size) { return widgetOutline(QRectF(QPointF(), size)); });
    setFamily(m_description.families.empty() ? WidgetFamily::small : m_description.families.front());
}

DesktopWidgetWindow::~DesktopWidgetWindow()
{
    // Both callbacks capture this window, so neither timer may outlive it.
    m_noticeEnd.cancel();
    m_settle.cancel();
}

void DesktopWidgetWindow::setFamily(WidgetFamily family)
{
    m_family = family;
    const QSize size = familySize(family).toSize();
    const QPoint topLeft = pos();
    setFixedSize(size);
    m_content->setGeometry(QRect(QPoint(), size));
    // The notice is a centred band 80 high, 12 in from each side: at 170 by 170 the inset is 170 /
    // 2 - 40 = 45 above and below, which leaves 146 by 80.
    m_notice->setGeometry(QRect(QPoint(), size).adjusted(12, size.height() / 2 - 40, -12, -(size.height() / 2 - 40)));
    move(topLeft);
}

void DesktopWidgetWindow::showEntry(const TimelineEntry& entry, const WidgetEnvironment& environment)
{
    m_content->show(entry, environment);
    // The entry may have enabled a button whose intent still runs.
    reapplyHeld();
}

void DesktopWidgetWindow::holdButton(QAbstractButton* button)
{
    if (!button)
        return;
    m_held.insert(button);
    button->setEnabled(false);
}

void DesktopWidgetWindow::releaseButton(QAbstractButton* button)
{
    if (!m_held.erase(button))
        return;
    // The content may have gone from the button meanwhile; only a button still inside it is touched.
    for (QAbstractButton* child : m_content->findChildren<QAbstractButton*>())
        if (child == button)
            button->setEnabled(true);
}

void DesktopWidgetWindow::reapplyHeld()
{
    for (QAbstractButton* child : m_content->findChildren<QAbstractButton*>())
        if (m_held.count(child))
            child->setEnabled(false);
}

void DesktopWidgetWindow::showNotice(const QString& text)
{
    m_notice->setText(text);
    m_notice->show();
    // The content was parented after the label and would otherwise cover it.
    m_notice->raise();
    // Without this, the timer of an earlier notice would hide the new one before its time.
    m_noticeEnd.cancel();
    m_noticeEnd = m_clock.after(noticeSeconds, [this] { m_notice->hide(); });
}

QString DesktopWidgetWindow::notice() const
{
    return m_notice->isVisible() ? m_notice->text() : QString();
}

std::unique_ptr<QMenu> DesktopWidgetWindow::makeMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("desktop-widget-menu"));
    auto* sizes = new QActionGroup(menu.get());
    for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
        if (!m_description.supports(family))
            continue;
        QAction* action = menu->addAction(familyTitle(family));
        action->setCheckable(true);
        // The mark is right because the menu is built afresh for each showing.
        action->setChecked(family == m_family);
        sizes->addAction(action);
        connect(action, &QAction::triggered, this, [this, family] {
            if (family != m_family)
                emit familyChosen(family);
        });
    }
    menu->addSeparator();
    if (m_description.configuration)
        connect(menu->addAction(QStringLiteral("Edit Widget…")), &QAction::triggered, this,
            &DesktopWidgetWindow::editRequested);
    connect(menu->addAction(QStringLiteral("Remove Widget")), &QAction::triggered, this,
        &DesktopWidgetWindow::removeRequested);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Add Widgets…")), &QAction::triggered, this,
        &DesktopWidgetWindow::galleryRequested);
    return menu;
}

void DesktopWidgetWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressAt = event->globalPosition().toPoint();
    event->accept();
}

void DesktopWidgetWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->globalPosition().toPoint();
    if (m_dragFrom) {
        move(pos() + at - *m_dragFrom);
        m_dragFrom = at;
        return;
    }
    // Shorter movements stay part of a click, so a slightly shaky press still opens the widget's
    // link.
    if (!m_pressAt || (at - *m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // The window follows the pointer in our hands: a move the window manager takes over starts
    // from where the pointer is then, and loses the way it came before.
    m_dragFrom = *m_pressAt;
    m_pressAt.reset();
    // The first step counts from the press, so the distance that started the drag is not lost:
    // pressed at (100, 100) with the pointer now at (108, 104), the window shifts by (8, 4).
    move(pos() + at - *m_dragFrom);
    m_dragFrom = at;
}

void DesktopWidgetWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // A drag has already cleared m_pressAt, so only a press that never became one counts as a
    // click.
    const bool click = m_pressAt.has_value() && event->button() == Qt::LeftButton;
    m_pressAt.reset();
    m_dragFrom.reset();
    if (click)
        emit clicked();
}

void DesktopWidgetWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Moves made while hidden, such as the placement before the first show, are not reported as
    // settled.
    if (!isVisible())
        return;
    m_settle.cancel();
    m_settle = m_clock.after(settleSeconds, [this] { emit settled(); });
}

void DesktopWidgetWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // A press that came before the menu must not turn into a click afterwards.
    m_pressAt.reset();
    auto menu = makeMenu();
    // exec runs its own event loop, so a chosen action is handled while this call is still on the
    // stack; the window has to survive until it returns.
    menu->exec(event->globalPos());
}

} // namespace platform::widgets
