#include "widget/TallowmereWidget.h"

#include "platform/audio/AudioBackend.h"
#include "app/shell/readings/AudioHardware.h"
#include "app/intents/WidgetBackgroundExecution.h"
#include "app/intents/WidgetIntents.h"
#include "platform/bundle/Bundle.h"
#include "platform/clock/SystemClock.h"
#include "platform/ipc/MainProgramClient.h"

namespace vesk {

// What the extension's intents act on. The sound and refresh intents run here; the other three
// are asked of the main program, which is started when it does not run. Nothing here sets the
// begin and end hooks.
struct TallowmereWidget::Intents {
    platform::clock::SystemClock clock;
    platform::audio::AudioBackend audio = platform::audio::AudioBackend::make(platform::Services::fromEnvironment());
    AudioHardware hardware{*audio.objects};
    WidgetBackgroundExecution execution;
    platform::ipc::MainProgramClient mainProgram{clock};
};

TallowmereWidget::TallowmereWidget() = default;

TallowmereWidget::~TallowmereWidget() = default;

QJsonObject TallowmereWidget::bundleInfo() const
{
    return platform::bundle::Bundle::main().info();
}

void TallowmereWidget::registerIntents(
    platform::intents::IntentRegistry& registry, platform::widgets::WidgetCenter& widgets)
{
    if (!m_intents)
        m_intents = std::make_unique<Intents>();
    registerWidgetIntents(registry,
        {m_intents->hardware, widgets, m_intents->execution,
            MainProgramIntentWork::forwarding(m_intents->mainProgram, this)});
}

} // namespace vesk
