/*
 * Keeps a map of layout ids to recipes, written whole under one defaults key, and turns a focus
 * session into a hold against idle suspend. Recipe edits change the map, emit the signal, then
 * store it. Separately, applyPower drops the previous hold before it asks for a new one, and a
 * clock timer or the destructor gives that one back through releaseHold.
 */
#include "app/desk/DeskSessions.h"

#include "platform/defaults/Defaults.h"
#include "platform/power/PowerAssertions.h"
#include "shared/Observed.h"
#include "shared/VeskError.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace vesk {

DeskSessions::DeskSessions(Platform platform, QObject* parent)
    : QObject(parent), m_clock(platform.clock), m_defaults(platform.defaults), m_assertions(platform.assertions)
{
    // A missing key is a normal empty start; only data that is present but gives no map marks the
    // store as unreadable.
    if (!m_defaults.contains(key))
        return;
    const auto stored = m_defaults.data(key);
    auto recipes = stored ? decode<std::map<QString, DeskSessionRecipe>>(*stored) : std::nullopt;
    if (recipes)
        m_recipes = std::move(*recipes);
    else
        m_unreadable = true;
}

DeskSessions::~DeskSessions()
{
    m_timeout.cancel();
    releaseHold();
}

void DeskSessions::setNotice(const std::optional<QString>& notice)
{
    assignObserved(this, m_notice, notice, &DeskSessions::noticeChanged);
}

DeskSessionRecipe DeskSessions::recipe(const QString& layout) const
{
    // Looking up does not insert, so a default stays out of the map and the store until it is
    // saved.
    if (const auto stored = m_recipes.find(layout); stored != m_recipes.end())
        return stored->second;
    DeskSessionRecipe recipe;
    if (layout == QLatin1String("music"))
        recipe.minutes = 50;
    else if (layout == QLatin1String("laptop"))
        recipe.minutes = 15;
    return recipe;
}

void DeskSessions::save(const DeskSessionRecipe& recipe, const QString& layout)
{
    if (!DeskSessionRecipe::allowed(recipe.minutes))
        return;
    m_recipes.insert_or_assign(layout, recipe);
    emit recipesChanged();
    persist();
}

void DeskSessions::forget(const QString& layout)
{
    m_recipes.erase(layout);
    emit recipesChanged();
    persist();
}

void DeskSessions::persist()
{
    // Encoding comes first: if it throws, the stored data and the unreadable mark both stay as
    // they were.
    QByteArray data;
    try {
        data = encode(m_recipes);
    } catch (const VeskError&) {
        return;
    }
    // Must precede setData, which overwrites the same key. The exchange clears the mark, so later
    // stores skip this.
    if (std::exchange(m_unreadable, false))
        m_defaults.keepUnreadable(key);
    m_defaults.setData(key, data);
}

void DeskSessions::releaseHold()
{
    // Cancelled even without a hold, so that a timer from an earlier session cannot end a later
    // one's hold.
    m_timeout.cancel();
    if (!m_assertion)
        return;
    // Cleared first: the identifier is never handed back twice.
    const quint32 id = *std::exchange(m_assertion, std::nullopt);
    if (m_assertions)
        m_assertions->release(id);
    emit assertionChanged();
}

void DeskSessions::applyPower(const std::optional<FocusSession>& session)
{
    releaseHold();
    setNotice(std::nullopt);
    if (!session || !session->keepAwake.value_or(false))
        return;
    const Date now = m_clock.now();
    if (!session->isActive(now))
        return;
    // With 1500 s left the timer runs 1500 s; with 0.2 s left it runs 1 s.
    const double timeout = std::max(1.0, session->end.since(now));
    const auto id = m_assertions ? m_assertions->create(holdName, holdReason) : std::nullopt;
    if (!id) {
        setNotice(refusedNotice);
        return;
    }
    m_assertion = *id;
    emit assertionChanged();
    QPointer self(this);
    // The desktop's inhibitors never time out by themselves: the hold ends here at the session's end.
    m_timeout = m_clock.after(timeout, [self] {
        if (!self)
            return;
        // This timer has already fired, so the handle is emptied before releaseHold cancels
        // m_timeout.
        self->m_timeout = {};
        self->releaseHold();
    });
}

} // namespace vesk
