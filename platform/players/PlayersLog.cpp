/*
 * Defines the logging category through which the MPRIS classes report.
 */
#include "platform/players/PlayersLog.h"

Q_LOGGING_CATEGORY(lcPlayers, "vesk.platform.players")
