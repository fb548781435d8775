#pragma once

#include "shared/Json.h"
#include "shared/NotchPresets.h"

#include <QString>

#include <map>
#include <optional>

namespace vesk {

// Which notch layout each sound output uses: output uid to preset id.
class OutputLayouts {
public:
    OutputLayouts() = default;

    // Sets the output's preset; no preset removes its assignment.
    void assign(const std::optional<QString>& presetID, const QString& outputUID);
    // The assigned preset, when it still exists among `presets`.
    std::optional<QString> preset(const std::optional<QString>& outputUID, const NotchPresets& presets) const;
    void removePreset(const QString& presetID);
    bool isEmpty() const { return m_assignments.empty(); }

    bool operator==(const OutputLayouts&) const = default;

    void toJson(json::Object& obj) const;
    static OutputLayouts fromJson(const json::Object& obj);

private:
    std::map<QString, QString> m_assignments;
};

} // namespace vesk
