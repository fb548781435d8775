/*
 * These fakes let a test run the widget host without a real plug-in or main program. A host asks
 * the extension for a kind's provider and content, the provider answers at once with an entry
 * numbered by the call, and the content keeps the number it was shown. A click leaves the content
 * as an intent request, and whatever the host then sends ends up as a recorded body in the main
 * program's fake. The clock passed to the extension is held by reference in both providers, so it
 * has to outlive them.
 */
#pragma once

// A plug-in, its contents and providers, and a main program, as the host's tests script them.
#include "tests/platform/widgets/host/FakeProvider.h"
#include "platform/clock/Clock.h"
#include "platform/ipc/RequestChannel.h"
#include "platform/widgets/WidgetContent.h"
#include "platform/widgets/WidgetExtension.h"

#include <QPushButton>

#include <optional>

namespace vesk::test {

using namespace platform::widgets;

// A content with one button and an optional link; it shows the entry's serial.
class ButtonContent final : public WidgetContent {
public:
    // The button is a child of this widget, so Qt deletes it with the content and the raw pointer
    // needs no cleanup.
    explicit ButtonContent(std::optional<QUrl> link) : m_link(std::move(link)), button(new QPushButton(this))
    {
        connect(button, &QPushButton::clicked, this,
            [this] { emit intentRequested(platform::ipc::IntentRequest{QStringLiteral("TestIntent")}, button); });
    }
    void show(const TimelineEntry& entry, const WidgetEnvironment& environment) override
    {
        // serialOf takes a shared pointer but the entry comes by reference, so it is wrapped with
        // a deleter that does nothing. The wrapper lasts for this call and leaves ownership with
        // the caller. An entry of another type makes the reference cast throw.
        shown = serialOf(std::shared_ptr<const TimelineEntry>(&entry, [](const TimelineEntry*) {}));
        family = environment.family;
        button->setEnabled(true); // as a face would for a state that allows the action
    }
    std::optional<QUrl> url() const override { return m_link; }

    std::optional<QUrl> m_link;
    QPushButton* button;
    // Differs from -1 for a placeholder and 0 for a snapshot, so -2 means show has not run yet.
    int shown = -2;
    WidgetFamily family = WidgetFamily::small;
};

// Answers every request at once with one entry, numbered by the call, and keeps the contexts.
class CountingProvider final : public TimelineProvider {
public:
    explicit CountingProvider(platform::clock::Clock& clock) : m_clock(clock) {}
    Entry placeholder(const TimelineContext&) override { return std::make_shared<const NumberedEntry>(Date{}, -1); }
    void snapshot(const TimelineContext&, std::function<void(Entry)> done) override
    {
        done(std::make_shared<const NumberedEntry>(m_clock.now(), 0));
    }
    void timeline(const TimelineContext& context, std::function<void(Timeline)> done) override
    {
        // The context is stored before the entry is made, so the size already counts this call:
        // the first timeline gets serial 1, the second 2.
        contexts.push_back(context);
        done(Timeline{
            {std::make_shared<const NumberedEntry>(m_clock.now(), int(contexts.size()))}, ReloadPolicy::never()});
    }
    std::vector<TimelineContext> contexts;

private:
    platform::clock::Clock& m_clock;
};

class FakeExtension final : public WidgetExtension {
public:
    // One provider for each kind, so the contexts of the plain and the linked widget are counted
    // apart.
    explicit FakeExtension(platform::clock::Clock& clock) : plain(clock), configurable(clock) {}

    QJsonObject bundleInfo() const override { return {}; }
    void registerIntents(platform::intents::IntentRegistry&, WidgetCenter&) override {}
    std::vector<WidgetDescription> widgets() const override
    {
        return {
            {QStringLiteral("test.plain"), QStringLiteral("Plain"), QStringLiteral("No link."),
                {WidgetFamily::small, WidgetFamily::medium}, true, std::nullopt},
            {QStringLiteral("test.linked"), QStringLiteral("Linked"), QStringLiteral("A link and a switch."),
                {WidgetFamily::medium, WidgetFamily::large}, false,
                ConfigurationDescription{QStringLiteral("Choose"), QStringLiteral("What it shows."),
                    {{QStringLiteral("showA"), QStringLiteral("A"), true},
                        {QStringLiteral("showB"), QStringLiteral("B"), false}}}},
        };
    }
    // The pointers refer to members, so they stay valid as long as the extension and the caller
    // must not delete them. An unknown kind gives null here and in makeContent.
    TimelineProvider* provider(const QString& kind) override
    {
        if (kind == QLatin1String("test.plain"))
            return &plain;
        if (kind == QLatin1String("test.linked"))
            return &configurable;
        return nullptr;
    }
    std::unique_ptr<WidgetContent> makeContent(const QString& kind) override
    {
        if (kind == QLatin1String("test.plain"))
            return std::make_unique<ButtonContent>(std::nullopt);
        if (kind == QLatin1String("test.linked"))
            return std::make_unique<ButtonContent>(QUrl(QStringLiteral("telvar-vesk://open/storage")));
        return nullptr;
    }

    CountingProvider plain;
    CountingProvider configurable;
};

// The main program as the host reaches it: records requests and answers as told.
class FakeMainProgram final : public platform::ipc::RequestChannel {
public:
    platform::ipc::Delivery sendBody(const QByteArray& body) const override
    {
        bodies.push_back(body);
        return answer;
    }
    void sendBodyAsync(
        const QByteArray& body, QObject*, std::function<void(platform::ipc::Delivery)> done) const override
    {
        // The callback runs before this function returns, so a test sees the outcome without an
        // event loop. The context object is not consulted.
        done(sendBody(body));
    }
    // Mutable because the channel's send functions are const while the fake has to record what
    // they were given.
    mutable std::vector<QByteArray> bodies;
    platform::ipc::Delivery answer{platform::ipc::Delivery::Status::answered, platform::ipc::Reply::success()};
};

} // namespace vesk::test
