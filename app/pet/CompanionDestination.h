#pragma once

#include "shared/Json.h"

#include <QUuid>

namespace vesk {

// Where the pet walks: under the notch, around Live Music, along the panel, or around a drawn area.
struct CompanionDestination {
    enum class Case { notch, liveMusic, dock, widget };

    Case kind = Case::dock;
    QUuid area; // the drawn area's id; null unless `kind` is widget

    static CompanionDestination notch() { return {Case::notch, {}}; }
    static CompanionDestination liveMusic() { return {Case::liveMusic, {}}; }
    static CompanionDestination dock() { return {Case::dock, {}}; }
    static CompanionDestination widget(const QUuid& id) { return {Case::widget, id}; }

    bool operator==(const CompanionDestination&) const = default;

    // {"dock": {}} or {"widget": {"_0": UUID}}.
    void toJson(json::Object& obj) const;
    // Exactly one case member; other members are ignored.
    static CompanionDestination fromJson(const json::Object& obj);
};

} // namespace vesk
