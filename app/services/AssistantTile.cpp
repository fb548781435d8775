/*
 * Binds the shared reading tile to the assistant module, with an empty appear callback.
 */
#include "app/services/AssistantTile.h"

namespace vesk {

AssistantTile::AssistantTile(VeskModel& model, QWidget* parent)
    : ServiceReadingTile(model, Module::assistant, {}, parent)
{}

} // namespace vesk
