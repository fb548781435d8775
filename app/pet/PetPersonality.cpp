/*
 * Maps each personality to its settings texts, its talking interval and its walking factor. The
 * functions keep no state, and each switch is followed by a fallback for a value outside the enum.
 */
#include "app/pet/PetPersonality.h"

#include "shared/Json.h"

namespace vesk::personality {

QString title(PetPersonality personality)
{
    QString raw = rawText(personality);
    // Raises the first letter, so "calm" reads "Calm"; the raw name must not be empty.
    raw[0] = raw[0].toUpper();
    return raw;
}

QString description(PetPersonality personality)
{
    switch (personality) {
    case PetPersonality::calm:
        return QStringLiteral("Unhurried steps, gentle greetings and less chatter.");
    case PetPersonality::playful:
        return QStringLiteral("A lively hello and a little encouragement.");
    case PetPersonality::shy:
        return QStringLiteral("A small bashful bow. Speaks only now and then.");
    }
    return {};
}

QString chatter(PetPersonality personality)
{
    switch (personality) {
    case PetPersonality::calm:
        return QStringLiteral("Every 10\u201315 minutes");
    case PetPersonality::playful:
        return QStringLiteral("Every 5\u201310 minutes");
    case PetPersonality::shy:
        return QStringLiteral("Every 15\u201320 minutes");
    }
    return {};
}

// The same ranges as the minutes in chatter(), in seconds: calm is 600 to 900, shown as 10–15
// minutes. Change both together. The fallback equals playful.
SecondsRange interval(PetPersonality personality)
{
    switch (personality) {
    case PetPersonality::calm:
        return {600, 900};
    case PetPersonality::playful:
        return {300, 600};
    case PetPersonality::shy:
        return {900, 1200};
    }
    return {300, 600};
}

// Playful is the unscaled pace of 1.0, which the fallback repeats; the others slow it down.
double stride(PetPersonality personality)
{
    switch (personality) {
    case PetPersonality::calm:
        return 0.72;
    case PetPersonality::playful:
        return 1.0;
    case PetPersonality::shy:
        return 0.88;
    }
    return 1.0;
}

} // namespace vesk::personality
