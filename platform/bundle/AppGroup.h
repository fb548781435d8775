#pragma once

#include <QString>

#include <optional>

namespace platform::bundle::AppGroup {

inline constexpr const char* infoKey = "VeskAppGroup";

// The user's data folder: $XDG_DATA_HOME when it is absolute, else ~/.local/share.
QString dataHome();

// The shared container directory for a group identifier: $XDG_DATA_HOME/<group id>/, made with mode
// 0700 when missing and narrowed to 0700 when found wider. Absent when the identifier is empty or not
// one path component, or when the directory cannot be made, belongs to another user or stays open.
std::optional<QString> container(const QString& groupID);

} // namespace platform::bundle::AppGroup
