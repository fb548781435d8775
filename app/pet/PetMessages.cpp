/*
 * Hands out the pet's sayings in random order, dealing one shuffled round down to empty before
 * shuffling the next. lines() holds the fixed table, and remaining holds the indexes into it that
 * are still to come. next() takes one from the back, refills when none are left, and notes the
 * index in last so that a new round does not open with the line just shown. Both fields go through
 * toJson() and fromJson(), so a round can continue after a restart.
 */
#include "app/pet/PetMessages.h"

#include <QRandomGenerator>

#include <algorithm>
#include <numeric>

namespace vesk {

// Saved rounds refer to lines by position, so reordering the table or inserting in the middle
// changes which line a saved index means. Lines appended at the end are missing from a round saved
// earlier and join at the next refill. After lines are removed, a saved index past the end makes
// next() start a new round.
const std::array<QString, PetMessages::count>& PetMessages::lines()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. More lines than count do not compile, while fewer leave empty strings at the end that
    // next() would hand out like any other line, so change count together with the table.
    static const std::array<QString, count> table{
        QStringLiteral("Slow and steady wins the race."),
        QStringLiteral("I timed your tiny step. It counts."),
        QStringLiteral("My legs are short. I still get places."),
        QStringLiteral("The finish line can wait for your feet."),
        QStringLiteral("Pick a pace you can keep tomorrow."),
        QStringLiteral("One lap around the panel is still a lap."),
        QStringLiteral("Someone has to cheer for the slow lane. Hi."),
        QStringLiteral("You moved. The scoreboard missed it. I saw."),
        QStringLiteral("A ten-minute start beats a perfect Monday."),
        QStringLiteral("Leave a footprint, however small."),
        QStringLiteral("One pebble closer to a sip."),
        QStringLiteral("A stuck idea might need a smaller pebble."),
        QStringLiteral("Try the odd little thing in your pocket."),
        QStringLiteral("The water rose while the crow was tinkering."),
        QStringLiteral("Your first idea can be the stepping stone."),
        QStringLiteral("One pixel can change a whole expression."),
        QStringLiteral("Give the scrappy version a turn."),
        QStringLiteral("Big pitcher. Tiny beak. Excellent experiment."),
        QStringLiteral("What would you try with half the tools?"),
        QStringLiteral("Make a little room for a strange idea."),
        QStringLiteral("Small paws can untie a big problem."),
        QStringLiteral("Help can arrive wearing whiskers."),
        QStringLiteral("Ask for a paw. Mine is available."),
        QStringLiteral("One loose knot is a fine place to start."),
        QStringLiteral("Someone remembers your little kindness."),
        QStringLiteral("Even a lion needs a second pair of paws."),
        QStringLiteral("A tiny favor can travel surprisingly far."),
        QStringLiteral("I can guard your cursor while you breathe."),
        QStringLiteral("A thank-you fits in the smallest window."),
        QStringLiteral("Let someone be useful to you today."),
        QStringLiteral("Try the sunny approach on yourself."),
        QStringLiteral("A softer touch might open that door."),
        QStringLiteral("Ease your grip. See what moves."),
        QStringLiteral("That stubborn knot could use some daylight."),
        QStringLiteral("You can bend and still have roots."),
        QStringLiteral("A change of plan looks good on you."),
        QStringLiteral("Even reeds take a sideways day."),
        QStringLiteral("Try the gentler version of that sentence."),
        QStringLiteral("Let your shoulders drop one pixel."),
        QStringLiteral("A warm hello is excellent engineering."),
        QStringLiteral("One good thing fits in an open paw."),
        QStringLiteral("You can put one of those tasks down."),
        QStringLiteral("Pick one tab to come home to."),
        QStringLiteral("Give one idea the whole windowsill."),
        QStringLiteral("Keep the good bit that's already working."),
        QStringLiteral("Chasing the shiny copy? Save the original."),
        QStringLiteral("Today's smallest promise will fit."),
        QStringLiteral("Leave some room in the jar for tomorrow."),
        QStringLiteral("Hold the win you already have."),
        QStringLiteral("Take a bite small enough to enjoy."),
        QStringLiteral("The digging is doing something."),
        QStringLiteral("Plant one sentence. See what grows."),
        QStringLiteral("A blank patch is a place to plant."),
        QStringLiteral("Keep a crumb for future you."),
        QStringLiteral("Write the note you'll need on Monday."),
        QStringLiteral("Your rough draft is very good soil."),
        QStringLiteral("Give that seed a day underground."),
        QStringLiteral("Water the thing you want more of."),
        QStringLiteral("Practice looks quiet from above ground."),
        QStringLiteral("Pack one good idea for a rainy day."),
        QStringLiteral("Plain wings still get a grand view."),
        QStringLiteral("Your best feature might be invisible."),
        QStringLiteral("I've checked. Your stripes suit you."),
        QStringLiteral("That useful little skill is yours to keep."),
        QStringLiteral("Bring your odd feather along."),
        QStringLiteral("A clever thought needs no fancy coat."),
        QStringLiteral("There's room in the sky for your wings."),
        QStringLiteral("Fly the route that fits your feathers."),
        QStringLiteral("One honest sketch has its own plumage."),
        QStringLiteral("I like what happens when you do it your way."),
        QStringLiteral("Lend a paw before the load gets heavy."),
        QStringLiteral("Share the annoying bit with a friend."),
        QStringLiteral("You may borrow my very small backbone."),
        QStringLiteral("Two twigs make a sturdier bridge."),
        QStringLiteral("Put the tricky piece between two brains."),
        QStringLiteral("A good teammate saves you a trip."),
        QStringLiteral("Carry the corner you can reach."),
        QStringLiteral("Tiny sticks make a remarkably strong bundle."),
        QStringLiteral("Ask the quiet person what they noticed."),
        QStringLiteral("Leave a little daylight for a second opinion."),
        QStringLiteral("Thank the feet that got you here."),
        QStringLiteral("A shade tree earns its keep quietly."),
        QStringLiteral("Count one thing that made today easier."),
        QStringLiteral("Your ordinary tools did good work today."),
        QStringLiteral("Someone planted the shade. Pass it on."),
        QStringLiteral("Take the shady bench for a minute."),
        QStringLiteral("Notice the little thing holding it together."),
        QStringLiteral("The handrail deserves a little love, too."),
        QStringLiteral("Sit beside your idea for a moment."),
        QStringLiteral("Rest those hardworking paws."),
        QStringLiteral("Show me the wobbly first step."),
        QStringLiteral("Try one sideways step. Crabs swear by it."),
        QStringLiteral("A tiny demo settles a long debate."),
        QStringLiteral("Draw the thing you're trying to explain."),
        QStringLiteral("Make a sample small enough to finish."),
        QStringLiteral("I'll clap for the rehearsal, too."),
        QStringLiteral("Build one corner you can point to."),
        QStringLiteral("Test it with the tools on your desk."),
        QStringLiteral("Your messy example might help someone."),
        QStringLiteral("Give the idea a pair of feet."),
        QStringLiteral("Say hello to the scary task first."),
        QStringLiteral("The second visit usually feels smaller."),
        QStringLiteral("Sharpen your pencil while the woods are quiet."),
        QStringLiteral("A little rehearsal makes a softer landing."),
        QStringLiteral("Look at the stars. Mind the next step."),
        QStringLiteral("Leave a breadcrumb where you stopped."),
        QStringLiteral("Tomorrow likes a clearly named file."),
        QStringLiteral("Wave at the big thing. Then do the little bit."),
        QStringLiteral("Pack curiosity. It travels light."),
        QStringLiteral("That familiar monster used to be new."),
        QStringLiteral("Union is strength."),
        QStringLiteral("Example is better than precept."),
        QStringLiteral("Quality, not quantity."),
        QStringLiteral("One good turn deserves another."),
    };
    return table;
}

QString PetMessages::next()
{
    // remaining may come from saved data, and its values index the table unchecked below. A single
    // bad index discards the whole list, not just that entry, so the new round is complete. An
    // empty list has nothing out of range and needs its own test.
    const bool outOfRange = std::any_of(remaining.begin(), remaining.end(),
        [](std::int64_t i) { return i < 0 || i >= static_cast<std::int64_t>(count); });
    if (remaining.empty() || outOfRange) {
        // Sized to the full table whatever was left in it, since iota then overwrites each entry
        // with its own position.
        remaining.resize(count);
        std::iota(remaining.begin(), remaining.end(), 0);
        // std::shuffle draws each swap uniformly, so every order is equally likely.
        std::shuffle(remaining.begin(), remaining.end(), *QRandomGenerator::system());
        if (last && *last == remaining.back())
            std::swap(remaining.front(), remaining.back());
    }
    const std::int64_t index = remaining.back();
    remaining.pop_back();
    // Kept beyond the end of the round, because at the refill remaining no longer tells which line
    // was shown.
    last = index;
    // The index is in range by now: it either passed the test above or came from iota.
    return lines()[static_cast<std::size_t>(index)];
}

void PetMessages::toJson(json::Object& obj) const
{
    // Saved in shuffled order, which is the order of the lines to come, read from the back.
    json::put(obj, "remaining", remaining);
    json::put(obj, "last", last);
}

PetMessages PetMessages::fromJson(const json::Object& obj)
{
    // Indexes are not checked here; next() does that before it uses them. Without last, a refill
    // skips the repeat test.
    return {json::req<std::vector<std::int64_t>>(obj, "remaining"), json::opt<std::int64_t>(obj, "last")};
}

} // namespace vesk
