/*
 * Binds the shared reading tile to the reminders module.
 */
#include "app/services/RemindersTile.h"

#include "app/services/RemindersService.h"
#include "app/shell/VeskModel.h"

namespace vesk {

// The callback keeps a plain pointer to the model's service, so that service must outlive the
// tile's last show.
RemindersTile::RemindersTile(VeskModel& model, QWidget* parent)
    : ServiceReadingTile(
        model, Module::reminders, [reminders = &model.reminders()] { reminders->refreshIfNeeded(); }, parent)
{}

} // namespace vesk
