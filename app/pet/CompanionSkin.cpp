/*
 * Looks up the fixed traits of each character: the accessors all read one row of a single static
 * table through traits(), so a character's texts, stride and sprite geometry stay together.
 */
#include "app/pet/CompanionSkin.h"

namespace vesk::skin {

namespace {

struct Traits {
    const char* title;
    const char* description;
    const char* trick;
    double stride;
    Point mouth; // grid units, y up
    GridBox head;
    int neck;
};

// The drawn characters' mouths and heads are fitted to their grids in CompanionArtwork.
const Traits& traits(CompanionSkin skin)
{
    // Rows are picked by the enum's numeric value, so their order must follow the declaration of
    // CompanionSkin. A new character needs its row at the matching position and a larger array
    // size.
    static const std::array<Traits, 7> table{{
        {"Pip", "A silver tabby for your desktop.", "Flick tail", 1.0, {23.5, 7.5}, {14, 6, 12, 9}, 5},
        {"Relay", "A pocket-size walking radio.", "Tune in", 0.92, {16.5, 7.5}, {4, 5, 19, 9}, 4},
        {"Clover", "A long-eared hare with a quick step.", "Hop high", 1.24, {22.5, 8.5}, {15, 6, 10, 7}, 6},
        {"Atlas", "A little tortoise with a tiled shell.", "Tuck in", 0.75, {24.5, 5.5}, {20, 3, 7, 5}, 4},
        {"Orion", "A wide-eyed owl on the night shift.", "Spread wings", 0.86, {14.5, 7.5}, {6, 7, 16, 7}, 7},
        {"Finn", "A tiny whale with a silver tail.", "Blow bubbles", 1.0, {23.5, 5.5}, {13, 4, 12, 8}, 4},
        {"My artwork", "Your artwork, out for a walk.", "Nod hello", 1.0, {19.5, 11.5}, {6, 12, 16, 10}, 12},
    }};
    return table[static_cast<std::size_t>(skin)];
}

} // namespace

QString title(CompanionSkin skin)
{
    return QString::fromUtf8(traits(skin).title);
}

QString description(CompanionSkin skin)
{
    return QString::fromUtf8(traits(skin).description);
}

QString trick(CompanionSkin skin)
{
    return QString::fromUtf8(traits(skin).trick);
}

double strideFactor(CompanionSkin skin)
{
    return traits(skin).stride;
}

Point mouth(CompanionSkin skin)
{
    const Point m = traits(skin).mouth;
    // Dividing by the 28-unit grid gives the unit point: pip's (23.5, 7.5) becomes about (0.84,
    // 0.27).
    return {m.x / 28, m.y / 28};
}

GridBox headBox(CompanionSkin skin)
{
    return traits(skin).head;
}

int neckLine(CompanionSkin skin)
{
    return traits(skin).neck;
}

} // namespace vesk::skin
