#pragma once

#include "platform/clock/Clock.h"
#include "platform/widgets/WidgetEnvironment.h"
#include "platform/widgets/host/PlacedWidget.h"
#include "platform/widgets/host/WidgetStore.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;

namespace platform::appearance {
class DesktopAppearance;
}
namespace platform::intents {
class IntentRegistry;
}
namespace platform::ipc {
class RequestChannel;
struct IntentRequest;
} // namespace platform::ipc
namespace platform::login {
class LoginItems;
}
namespace platform::screens {
class Screens;
struct Screen;
} // namespace platform::screens
namespace platform::windows {
class Windows;
}

namespace platform::widgets {

class DesktopWidgetWindow;
class WidgetExtension;
class WidgetTimeline;
struct WidgetDescription;

// The widgets on the desktop: the store's records, a window and a timeline for each one the
// plug-in offers, the reloads by kind, the intents their buttons run and the links their clicks
// open. While a widget is placed, the host's login item is kept. Main thread only.
class DesktopWidgets final : public QObject {
    Q_OBJECT

public:
    struct Parts {
        WidgetExtension& extension;
        WidgetStore& store;
        clock::Clock& clock;
        windows::Windows& windows;
        screens::Screens& screens;
        login::LoginItems& login;
        appearance::DesktopAppearance& appearance;
        intents::IntentRegistry& intents;
        ipc::RequestChannel& mainProgram;
    };

    explicit DesktopWidgets(Parts parts, QObject* parent = nullptr);
    ~DesktopWidgets() override;

    // Reads the store and shows what it holds.
    void start();

    const std::vector<PlacedWidget>& placed() const { return m_placed; }
    // The window of a shown widget; none for one the plug-in does not offer.
    DesktopWidgetWindow* window(const QUuid& id) const;
    WidgetTimeline* timeline(const QUuid& id) const;

    // Asks the timelines of these kinds again; none named asks every one.
    void reload(const std::vector<QString>& kinds);
    // Every timeline afresh, as after a wake.
    void askAgain();

    // Places a new widget with its window's top-left corner at `topLeft` (Qt's space).
    QUuid add(const QString& kind, WidgetFamily family, const QString& screen, QPointF topLeft);
    void remove(const QUuid& id);
    void setFamily(const QUuid& id, WidgetFamily family);
    void configure(const QUuid& id, Configuration configuration);
    // The first free spot for a widget of `size` on `screen`: from its visible frame's top-left
    // corner, 24 points in, in 16-point steps; the corner itself when none is free.
    QPointF freeSpot(const screens::Screen& screen, QSizeF size) const;

    // What a shown widget's content is told.
    WidgetEnvironment environment(WidgetFamily family) const;
    // The family a record shows in: its own, else the first the widget offers.
    static WidgetFamily shownFamily(const PlacedWidget& widget, const WidgetDescription& description);
    // The configuration a record gives its provider: its values over the parameters' defaults.
    static Configuration effectiveConfiguration(const PlacedWidget& widget, const WidgetDescription& description);

signals:
    void placedChanged();
    void galleryRequested();

private:
    struct Shown;

    void show(const PlacedWidget& widget);
    void refresh(Shown& shown);
    void place(DesktopWidgetWindow& window, const PlacedWidget& widget);
    void storePosition(const QUuid& id);
    void click(const QUuid& id);
    void runIntent(const QUuid& id, const ipc::IntentRequest& intent, QAbstractButton* button);
    void edit(const QUuid& id);
    void save();
    void keepLoginItem();
    PlacedWidget* record(const QUuid& id);
    const WidgetDescription* description(const QString& kind) const;
    std::optional<screens::Screen> screenOf(const QString& id) const;

    Parts m_parts;
    std::vector<WidgetDescription> m_offered;
    std::vector<PlacedWidget> m_placed;
    std::map<QUuid, std::unique_ptr<Shown>> m_shown;
};

} // namespace platform::widgets
