/*
 * Two rows are equal when their kinds match first and then their id, title and detail are
 * equivalent texts.
 */
#include "app/tools/launcher/LauncherResult.h"

#include "shared/Text.h"

namespace vesk {

using Text::equivalent;

bool LauncherResult::operator==(const LauncherResult& other) const
{
    return kind == other.kind && equivalent(id, other.id) && equivalent(title, other.title)
        && equivalent(detail, other.detail);
}

} // namespace vesk
