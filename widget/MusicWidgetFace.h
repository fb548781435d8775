#pragma once

#include "platform/widgets/WidgetContent.h"
#include "shared/Module.h"
#include "widget/FaceSources.h"
#include "widget/WidgetChassis.h"

namespace vesk {

class WidgetRecordPlayer;

// The music widget: the record player on the chassis, the music module's link on a click.
class MusicWidgetFace final : public platform::widgets::WidgetContent {
    Q_OBJECT

public:
    explicit MusicWidgetFace(const FaceSources& sources, QWidget* parent = nullptr);

    void show(const platform::widgets::TimelineEntry& entry,
        const platform::widgets::WidgetEnvironment& environment) override;
    std::optional<QUrl> url() const override { return link(Module::music); }

    const WidgetLook& look() const { return m_look; }
    const WidgetRecordPlayer& player() const { return *m_player; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    WidgetLook m_look;
    WidgetRecordPlayer* m_player;
};

} // namespace vesk
