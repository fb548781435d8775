/*
 * Shows the bar's apps twice: as a few icon buttons on the tile and as a full list in a popup. The
 * controller's appsChanged runs follow(), which matches the buttons to the list by id, lays them
 * out and then does the same for the popup's rows once the popup exists. Clicks go back to the
 * controller, so the widgets hold only a copy of their app. The face keeps the open state of the
 * popup: the overflow button flips it, and appsMenuChanged then shows or hides the popup.
 */
#include "app/bar/BarAppsTile.h"

#include "app/bar/BarMenu.h"
#include "app/bar/DesktopBarController.h"
#include "app/bar/DesktopBarFace.h"
#include "app/shell/VeskModel.h"
#include "shared/design/FittedText.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace vesk {

namespace {

void fillCapsule(QPainter& painter, const QRectF& r, const QColor& color)
{
    painter.fillPath(Shapes::capsule(r), color);
}

const TextStyle rowText{13, QFont::Normal};

} // namespace

// ---- app button ----

BarAppButton::BarAppButton(BarTileContext context, QWidget* parent) : QAbstractButton(parent), m_context(context)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(static_cast<int>(buttonWidth), static_cast<int>(buttonHeight));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QAbstractButton::clicked, this, [this] { m_context.bar.activate(m_app); });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = makeContextMenu();
        // popup() returns at once, so the menu can't be deleted here; it frees itself when it
        // closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(at));
    });
}

void BarAppButton::setApp(const DesktopBarApp& app)
{
    // follow() calls this on every list change, so an equal app returns before any repaint. The
    // comparison has to cover whatever is painted or passed on here, or a change in it would not
    // show.
    if (app == m_app)
        return;
    m_app = app;
    setObjectName(QStringLiteral("bar-app-") + app.id);
    setToolTip(app.name);
    setAccessibleName(app.name);
    update();
}

double BarAppButton::markWidth() const
{
    // The mark is painted 3 high, so a width of 3 gives a dot and 9 a bar.
    return m_app.isFrontmost ? 9 : 3;
}

QColor BarAppButton::markColor() const
{
    // Tested first, so an app that is both frontmost and running gets the signal colour.
    if (m_app.isFrontmost)
        return m_context.signal();
    if (m_app.isRunning)
        return BarTileContext::silver();
    return Qt::transparent;
}

QMenu* BarAppButton::makeContextMenu()
{
    // Not the button's child: choosing an item may take the button away.
    auto* menu = new QMenu;
    // The actions hold their own copy of the app, as setApp() may give the button another one
    // while the menu is open.
    const DesktopBarApp app = m_app;
    auto& bar = m_context.bar;
    if (app.isPinned)
        menu->addAction(QStringLiteral("Unpin ") + app.name, &bar, [&bar, app] { bar.unpin(app); });
    else
        menu->addAction(QStringLiteral("Pin ") + app.name, &bar, [&bar, app] { bar.pin(app); });
    return menu;
}

void BarAppButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(BarButtonStyle::opacity(isDown()));
    // Icon 30, one point, mark 3: centred in the button.
    const double top = (height() - 34) / 2.0;
    // In the 32 by 40 button top is 3 and the icon starts at x 1; the mark then covers y 34 to 37,
    // which leaves 3 below it as well.
    const QRectF icon((width() - 30) / 2.0, top, 30, 30);
    const double dpr = devicePixelRatioF();
    const QPixmap image = m_app.icon.pixmap(QSize(30, 30), dpr);
    // The target is in points and the source in the pixmap's own pixels, so an image made for a
    // denser screen still comes out 30 points wide.
    if (!image.isNull())
        painter.drawPixmap(icon, image, QRectF(image.rect()));
    const double mark = markWidth();
    fillCapsule(painter, QRectF((width() - mark) / 2.0, top + 31, mark, 3), markColor());
}

// ---- popup row ----

BarAppRow::BarAppRow(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(static_cast<int>(rowHeight));
    // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() test in
    // paintEvent() depends on.
    setAttribute(Qt::WA_Hover);
}

void BarAppRow::setApp(const DesktopBarApp& app)
{
    if (app == m_app)
        return;
    m_app = app;
    setObjectName(QStringLiteral("bar-app-row-") + app.id);
    setAccessibleName(app.name);
    update();
}

void BarAppRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (underMouse()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.1));
    }
    // A row 26 high leaves 18 after the insets, just the height of the icon.
    const QRectF content = QRectF(rect()).adjusted(4, 4, -4, -4);
    const QPixmap image = m_app.icon.pixmap(QSize(18, 18), devicePixelRatioF());
    if (!image.isNull())
        painter.drawPixmap(QRectF(content.left(), content.center().y() - 9, 18, 18), image, QRectF(image.rect()));
    // The name on one line, cut with an ellipsis, whatever its length or script.
    FittedText(QString(m_app.name).replace(u'\n', u' '), rowText)
        .draw(painter, content.adjusted(18 + 8, 0, 0, 0), Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
}

// ---- tile ----

BarAppsTile::BarAppsTile(BarTileContext context, QWidget* parent) : BarTile(context, parent)
{
    m_overflow = new BarButton(
        [](QPainter& painter, const QRectF& r) {
            const double side = Symbols::side(10);
            Symbols::draw(painter, QStringLiteral("ellipsis"),
                QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side), Qt::white, QFont::DemiBold);
        },
        this);
    m_overflow->setObjectName(QStringLiteral("bar-apps-overflow"));
    m_overflow->setFixedSize(20, 32);
    m_overflow->setToolTip(QStringLiteral("Applications"));
    m_overflow->setAccessibleName(QStringLiteral("Applications"));
    connect(m_overflow, &QAbstractButton::clicked, this,
        [this] { m_context.face.setAppsMenu(!m_context.face.appsMenu()); });
    connect(&m_context.face, &DesktopBarFace::appsMenuChanged, this, &BarAppsTile::showPopup);
    connect(&m_context.bar, &DesktopBarController::appsChanged, this, &BarAppsTile::follow);
    // markColor() asks for the signal colour at paint time, so a repaint is enough to take up a
    // new finish.
    connect(&m_context.model, &VeskModel::finishChanged, this, [this] {
        for (auto& [id, button] : m_buttons)
            button->update();
    });
    // Fills the tile without waiting for the first appsChanged. It has to come after m_overflow is
    // made, as relayout() reads that button's size.
    follow();
}

BarAppsTile::~BarAppsTile()
{
    // The popup is created without a parent, so no other widget deletes it. The QPointer reads
    // null if it is already gone.
    if (m_popup)
        delete m_popup;
}

// Relies on follow() keeping m_order and m_buttons to the same ids; at() throws for an id that has
// no button.
std::vector<BarAppButton*> BarAppsTile::buttons() const
{
    std::vector<BarAppButton*> out;
    for (const QString& id : m_order)
        out.push_back(m_buttons.at(id));
    return out;
}

std::vector<BarAppRow*> BarAppsTile::rows() const
{
    std::vector<BarAppRow*> out;
    for (const QString& id : m_rowOrder)
        out.push_back(m_rows.at(id));
    return out;
}

// Takes the first three distinct ids, deletes the buttons whose id is not among them, then creates
// or refreshes the rest. With buttons a, b, c and a new list b, d, d, a, e the order becomes b, d,
// a: c is deleted, d is made, and a and b keep their widgets.
void BarAppsTile::follow()
{
    const auto& apps = m_context.bar.apps();
    std::vector<QString> order;
    std::map<QString, const DesktopBarApp*> visible;
    for (const DesktopBarApp& app : apps) {
        if (order.size() == visibleApps)
            break;
        // emplace() fails for an id already seen, so the first entry wins and a duplicate takes up
        // none of the three places.
        if (visible.emplace(app.id, &app).second)
            order.push_back(app.id);
    }
    for (auto it = m_buttons.begin(); it != m_buttons.end();) {
        if (!visible.contains(it->first)) {
            delete it->second;
            it = m_buttons.erase(it);
        } else {
            ++it;
        }
    }
    for (const QString& id : order) {
        auto [it, made] = m_buttons.try_emplace(id, nullptr);
        if (made) {
            it->second = new BarAppButton(m_context, this);
            // A child added to a parent that is already visible stays hidden until it is shown.
            it->second->show();
        }
        it->second->setApp(*visible.at(id));
    }
    // Until here m_order may still name buttons deleted above, so buttons(), which relayout()
    // uses, must not be called earlier.
    m_order = std::move(order);
    relayout();
    followPopup();
}

// Centres the buttons and the overflow button as one group along the bar. There is one gap after
// each app button, hence count * spacing. Three buttons in a row take 96 + 20 + 9 = 125; in a tile
// 200 wide they start at 37.5, 72.5 and 107.5, with the overflow button at 142.5. Rounding happens
// only in place(), so it does not add up.
void BarAppsTile::relayout()
{
    const double count = static_cast<double>(m_order.size());
    const double overflowW = m_overflow->width();
    const double overflowH = m_overflow->height();
    const auto place = [](QWidget* w, double x, double y) { w->move(QPointF(x, y).toPoint()); };
    if (vertical()) {
        const double total = count * BarAppButton::buttonHeight + overflowH + count * spacing;
        double y = (height() - total) / 2;
        for (BarAppButton* button : buttons()) {
            place(button, (width() - BarAppButton::buttonWidth) / 2, y);
            y += BarAppButton::buttonHeight + spacing;
        }
        place(m_overflow, (width() - overflowW) / 2, y);
    } else {
        const double total = count * BarAppButton::buttonWidth + overflowW + count * spacing;
        double x = (width() - total) / 2;
        for (BarAppButton* button : buttons()) {
            place(button, x, (height() - BarAppButton::buttonHeight) / 2);
            x += BarAppButton::buttonWidth + spacing;
        }
        place(m_overflow, x, (height() - overflowH) / 2);
    }
}

void BarAppsTile::showPopup(bool shown)
{
    if (!shown) {
        if (m_popup)
            m_popup->hide();
        return;
    }
    if (!m_popup) {
        m_popup = new BarMenu(nullptr, popupWidth);
        m_popup->setObjectName(QStringLiteral("bar-apps-menu"));
        // A popup window also closes by itself on a click outside. Without this the face would
        // still count it as open, and the next click on the overflow button would only set it to
        // closed.
        connect(m_popup, &BarMenu::dismissed, this, [this] { m_context.face.setAppsMenu(false); });
        m_list = new QScrollArea(m_popup);
        m_list->setObjectName(QStringLiteral("bar-apps-list"));
        m_list->setFrameShape(QFrame::NoFrame);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // followPopup() sets the content's size itself, so the scroll area must not stretch it.
        m_list->setWidgetResizable(false);
        m_list->viewport()->setAutoFillBackground(false);
        m_list->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        m_listContent = new QWidget;
        m_listContent->setAutoFillBackground(false);
        m_list->setWidget(m_listContent);
        m_popup->addRow(m_list);
        m_divider = m_popup->addDivider();
        auto* pin = m_context.face.barAction(
            QStringLiteral("Pin application…"), QStringLiteral("pin"), [this] { m_context.bar.chooseApp(); });
        pin->setObjectName(QStringLiteral("bar-apps-pin"));
        m_popup->addRow(pin);
    }
    // Rows are not kept before the popup exists, so they are brought up to date here. This also
    // settles the height, which popUp() needs to place the menu above a horizontal bar.
    followPopup();
    const bool verticalBar = vertical();
    const QRectF button(m_overflow->mapTo(&m_context.face, QPoint()), m_overflow->size());
    m_popup->popUp(m_context.face.toGlobal(verticalBar ? button.topRight() : button.topLeft()), !verticalBar);
}

// Matches rows to apps by id as follow() does for buttons, but without the limit of three, then
// sizes the list and the popup around them.
void BarAppsTile::followPopup()
{
    if (!m_popup)
        return;
    const auto& apps = m_context.bar.apps();
    std::vector<QString> order;
    std::map<QString, const DesktopBarApp*> listed;
    for (const DesktopBarApp& app : apps)
        if (listed.emplace(app.id, &app).second)
            order.push_back(app.id);
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!listed.contains(it->first)) {
            delete it->second;
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    // The 12 are the menu's left and right margins of 6, which leaves 168 for the rows.
    const int inner = popupWidth - 12;
    double y = 0;
    for (const QString& id : order) {
        auto [it, made] = m_rows.try_emplace(id, nullptr);
        if (made) {
            auto* row = new BarAppRow(m_listContent);
            // Captures the row and not its app, because the row is reused and must activate the
            // app it holds when clicked.
            connect(row, &QAbstractButton::clicked, this, [this, row] {
                m_context.face.setAppsMenu(false);
                m_context.bar.activate(row->app());
            });
            row->show();
            it->second = row;
        }
        it->second->setApp(*listed.at(id));
        it->second->setGeometry(0, static_cast<int>(y), inner, static_cast<int>(BarAppRow::rowHeight));
        y += rowStep;
    }
    m_rowOrder = std::move(order);
    const double rows = static_cast<double>(m_rowOrder.size());
    // A step of 28 is a row of 26 and a gap of 2, and the last gap is dropped: three rows give 82.
    // With no rows the result would be -2, hence the lower bound.
    m_listContent->resize(inner, static_cast<int>(std::max(0.0, rows * rowStep - 2)));
    const bool any = !m_rowOrder.empty();
    // With no apps only the pin action is left, so the divider goes too.
    m_list->setVisible(any);
    m_divider->setVisible(any);
    // Seven rows need 196 and fit; eight need 224, so the view stops at 216 and may scroll.
    m_list->setFixedSize(inner, static_cast<int>(std::min(rows * rowStep, listLimit)));
    m_list->setVerticalScrollBarPolicy(rows * rowStep > listLimit ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_popup->adjustSize();
}

} // namespace vesk
