/*
 * Declares the category so that several sources can log under it.
 */
#pragma once

#include <QLoggingCategory>

namespace platform::ipc {

Q_DECLARE_LOGGING_CATEGORY(lcIpc)

} // namespace platform::ipc
