#pragma once

// The settings window over the shell on simulated backends, launched as the start-up leaves it,
// with the login item simulated unless a test hands it another.
#include "app/settings/GeneralSettings.h"
#include "app/settings/VeskSettings.h"
#include "platform/keys/MediaKeyEvents.h"
#include "tests/shell/app/ShellFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace vesk::test {

class SettingsFixture : public ShellFixture {
protected:
    ~SettingsFixture() override { settings.reset(); }

    VeskSettings& open(platform::login::LoginItems* items = nullptr)
    {
        launch();
        return remake(items);
    }
    // A window made afresh over the running program, as on the first Ctrl+, after a while.
    VeskSettings& remake(platform::login::LoginItems* items = nullptr)
    {
        settings.reset();
        settings = std::make_unique<VeskSettings>(*model, *panel, *player, *lifecycle,
            VeskSettings::Platform{*defaults, clock, executor, workspace, items ? *items : loginItems},
            VeskLifecycle::Services{
                powerWatcher, launcher, notchControls, downloads, headphones, updater, widgetExecution});
        return *settings;
    }

    template <typename T = QWidget>
    T& control(const char* id) const
    {
        auto* found = settings->findChild<T*>(QString::fromLatin1(id));
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }
    QCheckBox& toggle(const char* id) const { return control<QCheckBox>(id); }
    bool shown(const char* id) const { return control(id).isVisibleTo(settings.get()); }
    // The user picks entry `index` of a picker.
    static void choose(QComboBox& picker, int index)
    {
        picker.setCurrentIndex(index);
        emit picker.activated(index);
    }

    // A brightness key the controls take while they are wanted, with the built-in display's backlight read.
    const platform::keys::Chord heldKey{platform::keys::keysym::monBrightnessUp, 0};
    // The launcher's hot key, which another program may hold.
    const platform::keys::Chord altSpace{0x0020, platform::keys::alt};
    bool backlightRead = [this] {
        backlight.setReading(0.5);
        return true;
    }();
    std::unique_ptr<VeskSettings> settings;
};

} // namespace vesk::test
