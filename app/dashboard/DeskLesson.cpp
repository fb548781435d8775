/*
 * Supplies the fixed wording and symbol names for the lessons: each lookup takes a lesson and
 * returns its string from a switch, with no state and no order of calls. The lookups are
 * independent, so one lesson's entry is spread over five switches that have to be kept in
 * agreement by hand. A last predicate separates the optional lessons from the rest.
 */
#include "app/dashboard/DeskLesson.h"

namespace vesk::lessons {

QString icon(DeskLesson lesson)
{
    // There is no default case, so a compiler that checks enum switches can point out a lesson
    // added without an entry. The same holds for the other switches here.
    switch (lesson) {
    case DeskLesson::desk:
        return QStringLiteral("macwindow");
    case DeskLesson::layouts:
        return QStringLiteral("rectangle.3.group");
    case DeskLesson::bar:
        return QStringLiteral("dock.rectangle");
    case DeskLesson::sessions:
        return QStringLiteral("timer");
    case DeskLesson::widgets:
        return QStringLiteral("square.grid.2x2");
    case DeskLesson::music:
        return QStringLiteral("opticaldisc");
    case DeskLesson::storage:
        return QStringLiteral("externaldrive");
    case DeskLesson::pet:
        return QStringLiteral("pawprint.fill");
    }
    // Reached only by a value outside the listed lessons, such as an integer cast to the enum; the
    // caller then gets a null string, which also counts as empty.
    return {};
}

// Titles are written out because they can't be derived from the enumerators' names: storage is
// shown as "Disk history" and desk as "My Desk".
QString title(DeskLesson lesson)
{
    switch (lesson) {
    case DeskLesson::desk:
        return QStringLiteral("My Desk");
    case DeskLesson::layouts:
        return QStringLiteral("Layouts");
    case DeskLesson::bar:
        return QStringLiteral("Desktop Bar");
    case DeskLesson::sessions:
        return QStringLiteral("Desk Sessions");
    case DeskLesson::widgets:
        return QStringLiteral("Desktop widgets");
    case DeskLesson::music:
        return QStringLiteral("Live Music");
    case DeskLesson::storage:
        return QStringLiteral("Disk history");
    case DeskLesson::pet:
        return QStringLiteral("Desk Pet");
    }
    return {};
}

QString heading(DeskLesson lesson)
{
    switch (lesson) {
    case DeskLesson::desk:
        return QStringLiteral("Put your desk together.");
    case DeskLesson::layouts:
        return QStringLiteral("Keep the setup that works for you.");
    case DeskLesson::bar:
        return QStringLiteral("Put the controls within reach.");
    case DeskLesson::sessions:
        return QStringLiteral("Set the desk for a session.");
    case DeskLesson::widgets:
        return QStringLiteral("Build your desktop.");
    case DeskLesson::music:
        return QStringLiteral("Take the record with you.");
    case DeskLesson::storage:
        return QStringLiteral("Find what grew.");
    case DeskLesson::pet:
        return QStringLiteral("A companion between tasks.");
    }
    return {};
}

// Each text is one literal split across source lines. The compiler joins the pieces with nothing
// between them, so every piece but the last ends in a space: without it, "on your desk to" and
// "change its size" would run together as "tochange".
QString copy(DeskLesson lesson)
{
    switch (lesson) {
    case DeskLesson::desk:
        // The wording quotes labels of controls, here Add to my desk, Undo and Reset, so a label
        // renamed in the interface has to be changed here too.
        return QStringLiteral("Choose Add to my desk to explore the Library. Select an item already on your desk to "
                              "change its size and appearance. Drag Live Music or Desktop Bar inside the preview to "
                              "place the actual window on that display. Undo and Reset let you explore.");
    case DeskLesson::layouts:
        return QStringLiteral("Open Layouts and choose Save current desk to remember your player, bar, notch, pet and "
                              "four dials. Choose it from Layouts or the tray menu. Export the setup as a local file "
                              "and import it on another computer.");
    case DeskLesson::bar:
        // The apostrophe in "that’s" is not ASCII, so the compiler has to read this source in the
        // encoding it is saved in.
        return QStringLiteral(
            "Choose the instruments you want along the bottom of your desktop. Add Smart to see your "
            "next meeting or the track that’s playing. Taskbar mode keeps your pinned and running apps "
            "within reach.");
    case DeskLesson::sessions:
        return QStringLiteral("Choose a scene and a duration. Add the apps you use together, or keep your computer "
                              "awake during an export. Next time, start the whole session from the tray menu.");
    case DeskLesson::widgets:
        return QStringLiteral(
            "Open Tallowmere Widgets from your applications menu. Pick an instrument and a size, then "
            "choose Add to Desktop. Use the Music buttons to change tracks or the Sound buttons to "
            "adjust volume.");
    case DeskLesson::music:
        return QStringLiteral("Open Music controls in Library to connect your music player. Pick Studio, Sleeve or "
                              "Mini, then turn on Show on desktop. Fine-tune its size, artwork and controls. Playback "
                              "motion is an animation; optional Audio spectrum measures your player through the sound "
                              "server. No audio is saved. You can also drag the record from the notch onto your "
                              "display.");
    case DeskLesson::storage:
        return QStringLiteral("In Storage, choose Watch folder and take a reading. After adding or removing files, use "
                              "Measure now and compare Last reading. Hourly readings help you spot changes later in "
                              "the week.");
    case DeskLesson::pet:
        return QStringLiteral("Choose a character and let it walk along your panel or the edge of Live Music. Hover to "
                              "greet it. When you enter full screen, it steps away and returns on the desktop.");
    }
    return {};
}

// Returns the caption alone; the step it names, such as refreshing widget readings, has to be
// carried out by whoever uses the lesson.
QString action(DeskLesson lesson)
{
    switch (lesson) {
    case DeskLesson::desk:
        return QStringLiteral("Open My Desk");
    case DeskLesson::layouts:
        return QStringLiteral("Open layouts");
    case DeskLesson::bar:
        return QStringLiteral("Customize Desktop Bar");
    case DeskLesson::sessions:
        return QStringLiteral("Set up a session");
    case DeskLesson::widgets:
        return QStringLiteral("Refresh widget readings");
    case DeskLesson::music:
        return QStringLiteral("Open Music");
    case DeskLesson::storage:
        return QStringLiteral("Open Storage");
    case DeskLesson::pet:
        return QStringLiteral("Choose a pet");
    }
    return {};
}

bool optional(DeskLesson lesson)
{
    // A lesson added to the enum counts as not optional until it is named here, and unlike with
    // the switches, no compiler check prompts for it.
    return lesson == DeskLesson::bar || lesson == DeskLesson::sessions || lesson == DeskLesson::widgets
        || lesson == DeskLesson::pet;
}

} // namespace vesk::lessons
