/*
 * Defines the logging category under which the volumes code reports its warnings.
 */
#include "platform/volumes/VolumesLog.h"

Q_LOGGING_CATEGORY(lcVolumes, "vesk.platform.volumes")
