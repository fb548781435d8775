#pragma once

#include "shared/Module.h"

#include <QString>

#include <vector>

// The widget kinds of the system. A kind is "vesk." followed by a module's raw value, plus the
// album sleeve and the clock. Reloads are asked for by kind; the snapshot publisher also reloads
// all timelines at once.
namespace vesk::WidgetKinds {

QString of(Module module);
inline const QString clock = QStringLiteral("vesk.clock");

// Who asks for the timelines of a kind to be reloaded by its name.
enum class Reloader {
    soundIntent,      // WidgetSoundIntent after a change
    refreshIntent,    // RefreshPerformanceWidget
    powerWatcher,     // the main program's power watcher
    modelSoundChange, // the central model's debounced sound publish
    musicWidgetKinds, // MusicWidgetKinds::reload(): the panel services' music update, a widget's music action
    cacheCleanup,     // when the cache cleanup stores its status
    weatherService,
};

struct Entry {
    QString kind;
    QString widget;
    std::vector<Reloader> reloadedBy; // empty: only reloads of all timelines reach it
};

// All thirteen kinds.
const std::vector<Entry>& all();
// The kinds that `reloader` reloads by name, in the order of all().
std::vector<QString> reloadedBy(Reloader reloader);

} // namespace vesk::WidgetKinds
