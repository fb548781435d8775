/*
 * One table drives everything here: description() turns its rows into the switches the host
 * offers, from() looks up each row's name in the stored configuration, and shown() collects the
 * modules whose flags are set. The row order is therefore both the order of the switches and the
 * order of the modules.
 */
#include "widget/OverviewOptions.h"

namespace vesk {

namespace {

struct Switch {
    const char* name;
    const char* title;
    bool OverviewOptions::*field;
    Module module;
};

// The name is the key a stored choice is found under, so renaming one makes existing choices fall
// back to the default.
constexpr Switch switches[] = {
    {"audio", "Audio", &OverviewOptions::audio, Module::audio},
    {"power", "Power", &OverviewOptions::power, Module::power},
    {"network", "Network", &OverviewOptions::network, Module::network},
    {"storage", "Storage", &OverviewOptions::storage, Module::storage},
};

} // namespace

platform::widgets::ConfigurationDescription OverviewOptions::description()
{
    platform::widgets::ConfigurationDescription description{QStringLiteral("Choose instruments"),
        QStringLiteral("Choose the readings to display in your Tallowmere Overview."), {}};
    // The literal true repeats the member defaults in the header. If the two differed, an
    // untouched switch would be offered in one state and read in the other.
    for (const Switch& s : switches)
        description.parameters.push_back({QString::fromLatin1(s.name), QString::fromLatin1(s.title), true});
    return description;
}

OverviewOptions OverviewOptions::from(const platform::widgets::Configuration& configuration)
{
    OverviewOptions options;
    for (const Switch& s : switches)
        if (const auto found = configuration.find(QString::fromLatin1(s.name)); found != configuration.end())
            options.*s.field = found->second;
    return options;
}

std::vector<Module> OverviewOptions::shown() const
{
    std::vector<Module> modules;
    for (const Switch& s : switches)
        if (this->*s.field)
            modules.push_back(s.module);
    return modules;
}

} // namespace vesk
