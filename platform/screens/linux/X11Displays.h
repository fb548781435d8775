#pragma once

#include "platform/screens/Struts.h"

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform::screens {

// One monitor as the X server reports it, in root pixels.
struct X11Monitor {
    QString name;             // the RandR monitor's name, which Qt gives its screen
    QString connector;        // the first output's name, else the monitor's
    std::uint32_t number = 0; // the first output's id, else the name's atom
    QRect geometry;
    QByteArray edid;
    bool operator==(const X11Monitor&) const = default;
};

// What the X server says about monitors, EDIDs and reserved space, read on a connection of our own
// (so the event masks we select never touch Qt's) and read again when RandR, the root window's
// work area or client list, or a client's struts change.
class X11Displays final : public QObject {
    Q_OBJECT

public:
    // Absent when no X display can be opened.
    static std::unique_ptr<X11Displays> open(QObject* parent = nullptr);
    ~X11Displays() override;

    const std::vector<X11Monitor>& monitors() const;
    const std::vector<Strut>& struts() const;
    QSize rootSize() const;
    // The window manager's work area of the current desktop, when it publishes one.
    std::optional<QRect> workArea() const;

signals:
    void changed();

private:
    struct Private;
    explicit X11Displays(std::unique_ptr<Private> d, QObject* parent);
    void readEvents();
    void refresh();

    std::unique_ptr<Private> d;
};

} // namespace platform::screens
