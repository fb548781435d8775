/*
 * Builds the list of screens from Qt's screens, enriched with what X11 knows of the matching
 * monitors, and publishes it with the conversion space of the primary screen. Any change leads to
 * a complete new read(), so no part of the list is patched in place. Without X11 data the
 * connector, number and usable area come from Qt alone.
 */
#include "platform/screens/linux/LinuxScreens.h"

#include "platform/screens/DisplayIdentity.h"
#include "platform/screens/linux/X11Displays.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <map>

namespace platform::screens {

namespace {

// Null when neither name nor position matches; read() then uses Qt's own data for that screen.
const X11Monitor* monitorOf(const QScreen* screen, const std::vector<X11Monitor>& monitors)
{
    for (const X11Monitor& m : monitors) {
        if (m.name == screen->name())
            return &m;
    }
    // Qt names screens after the monitors; should a name differ, the position still tells.
    for (const X11Monitor& m : monitors) {
        if (m.geometry.topLeft() == screen->geometry().topLeft())
            return &m;
    }
    return nullptr;
}

} // namespace

LinuxScreens::LinuxScreens(defaults::Defaults& defaults, QObject* parent) : Screens(defaults, parent)
{
    if (QGuiApplication::platformName() == u"xcb") {
        m_x11 = X11Displays::open();
        if (m_x11)
            connect(m_x11.get(), &X11Displays::changed, this, [this] { read(); });
    }
    // A new screen has to be watched before the read, or its later changes of geometry would go
    // unnoticed.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        watch(s);
        read();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { read(); });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] { read(); });
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
    // The first list is published before the constructor returns.
    read();
}

LinuxScreens::~LinuxScreens() = default;

void LinuxScreens::watch(QScreen* screen)
{
    // Several of these fire together for one change; `read` runs once after them.
    const auto later = [this] {
        // The flag is lowered before read(), so a change that arrives during the read schedules
        // another.
        if (m_readPending)
            return;
        m_readPending = true;
        QTimer::singleShot(0, this, [this] {
            m_readPending = false;
            read();
        });
    };
    connect(screen, &QScreen::geometryChanged, this, later);
    connect(screen, &QScreen::availableGeometryChanged, this, later);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, later);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, later);
}

void LinuxScreens::read()
{
    QList<QScreen*> qtScreens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    // The primary screen goes first, and the ordinals below count from it, starting at 1.
    if (primary && qtScreens.removeOne(primary))
        qtScreens.prepend(primary);
    if (!primary || qtScreens.isEmpty()) {
        publish({}, Space());
        return;
    }
    const Space space(QRectF(primary->geometry()));
    const std::vector<X11Monitor> none;
    const std::vector<X11Monitor>& monitors = m_x11 ? m_x11->monitors() : none;

    std::vector<Screen> result;
    std::uint32_t ordinal = 0;
    for (QScreen* q : qtScreens) {
        ++ordinal;
        Screen s;
        const X11Monitor* m = monitorOf(q, monitors);
        s.connector = m ? m->connector : q->name();
        // Derived from the monitor's EDID and connector, or the connector alone; the ordinal
        // serves only when that yields nothing.
        s.id = DisplayIdentity::stableIdentifier(m ? m->edid : QByteArray(), s.connector);
        if (s.id.isEmpty())
            s.id = QStringLiteral("screen-%1").arg(ordinal);
        s.displayNumber = m ? m->number : ordinal;
        s.localizedName = q->model().trimmed().isEmpty() ? q->name() : q->model().trimmed();
        s.builtIn = DisplayIdentity::isBuiltInConnector(s.connector);
        s.backingScaleFactor = q->devicePixelRatio();
        const QRect geometry = q->geometry();
        s.frame = space.fromQt(QRectF(geometry));
        if (m) {
            // The reserved bands are in root pixels, as is the monitor's geometry, so they are
            // taken off before the scale is applied.
            QRect visible = Struts::visibleArea(m->geometry, m_x11->rootSize(), m_x11->struts());
            // The one work area is exact for a single monitor (window-manager margins included).
            if (monitors.size() == 1 && m_x11->workArea())
                visible = visible.intersected(*m_x11->workArea());
            // Qt keeps a screen's top-left where X has it and divides its size by the scale.
            const double scale = s.backingScaleFactor > 0 ? s.backingScaleFactor : 1;
            // Only the offset within the monitor is scaled. At scale 2, a monitor at (1920, 0) of
            // 3840 by 2160 with a top panel of 64 has its visible area at (1920, 64), 2096 high;
            // in Qt's space this becomes (1920, 32), 1920 by 1048.
            const QPointF origin = m->geometry.topLeft();
            const QRectF inQt(QPointF(geometry.topLeft()) + (QPointF(visible.topLeft()) - origin) / scale,
                QSizeF(visible.size()) / scale);
            s.visibleFrame = space.fromQt(inQt);
        } else {
            s.visibleFrame = space.fromQt(QRectF(q->availableGeometry()));
        }
        result.push_back(std::move(s));
    }
    // Twin monitors without serial numbers hash alike; where they hang tells them apart (Qt's
    // screen name is the monitor's, so a split output gives distinct names too).
    std::map<QString, int> seen;
    // All ids are counted before any is changed, so both twins get a suffix, not just the second.
    for (const Screen& s : result)
        ++seen[s.id];
    // The two lists have the same length and order, one result for each Qt screen. An id "A" found
    // on DP-1 and DP-2 becomes "A@DP-1" and "A@DP-2".
    for (qsizetype i = 0; i < qtScreens.size(); ++i) {
        if (seen[result[i].id] > 1)
            result[i].id += QLatin1Char('@') + qtScreens[i]->name();
    }
    publish(std::move(result), space);
}

std::optional<vesk::Rect> LinuxScreens::keyWindowFrame() const
{
    // Qt knows only this program's windows, so the result is absent while another program has the
    // focus.
    const QWindow* window = QGuiApplication::focusWindow();
    if (!window)
        return std::nullopt;
    return space().fromQt(QRectF(window->frameGeometry()));
}

} // namespace platform::screens
