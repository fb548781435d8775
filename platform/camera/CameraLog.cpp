/*
 * Defines the logging category under which the camera code writes its messages.
 */
#include "platform/camera/CameraLog.h"

Q_LOGGING_CATEGORY(lcCamera, "vesk.platform.camera")
