/*
 * Defines the logging category that filter rules address as "vesk.platform.audio".
 */
#include "platform/audio/AudioLog.h"

Q_LOGGING_CATEGORY(lcAudio, "vesk.platform.audio")
