#include "app/desk/DeskSessions.h"

#include "shared/Observed.h"

#include <algorithm>

namespace vesk {

DeskSessions::DeskSessions(platform::clock::Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

void DeskSessions::applyPower(const std::optional<FocusSession>& session)
{
    m_keptAwakeUntil.reset();
    setNotice(std::nullopt);
    const Date now = m_clock.now();
    if (!session || !session->isActive(now) || !session->keepAwake.value_or(false))
        return;
    const double timeout = std::max(1.0, session->end.since(now));
    m_keptAwakeUntil = now.adding(timeout);
}

void DeskSessions::setNotice(const std::optional<QString>& notice)
{
    assignObserved(this, m_notice, notice, &DeskSessions::noticeChanged);
}

DeskSessionRecipe DeskSessions::recipe(const QString& layout) const
{
    if (const auto set = m_recipes.find(layout); set != m_recipes.end())
        return set->second;
    DeskSessionRecipe recipe;
    if (layout == QLatin1String("music"))
        recipe.minutes = 50;
    else if (layout == QLatin1String("laptop"))
        recipe.minutes = 15;
    return recipe;
}

void DeskSessions::setRecipe(const QString& layout, const DeskSessionRecipe& recipe)
{
    m_recipes.insert_or_assign(layout, recipe);
}

void DeskSessions::forget(const QString& layout)
{
    m_recipes.erase(layout);
}

} // namespace vesk
