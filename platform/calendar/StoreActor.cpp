/*
 * Builds the actor's serial queue on the executor it is given.
 */
#include "platform/calendar/StoreActor.h"

namespace platform::calendar {

StoreActor::StoreActor(executor::Executor& base) : m_executor(base) {}

} // namespace platform::calendar
