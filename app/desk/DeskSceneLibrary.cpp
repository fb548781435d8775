/*
 * Captures the live desk as a DeskArrangement, keeps one per layout key in m_saved and pushes a
 * kept one back to its owners. Changes to the memory take one path: copy m_saved, edit the copy,
 * swap it in with replace(), write it with persist(), and only then apply() a desk if the screen
 * has to follow. The live desk is captured before a new one is applied, because applying
 * overwrites what snapshot() reads. apply() and withoutSwitching() share m_applying, which makes
 * switchScene() ignore the layout changes they cause. install() has to come first, as snapshot()
 * gives nothing without all three owners.
 */
#include "app/desk/DeskSceneLibrary.h"

#include "app/bar/DesktopBarController.h"
#include "app/dashboard/DeskStarter.h"
#include "app/desk/DeskLog.h"
#include "app/desk/DeskWindowPlacement.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/PanelServices.h"
#include "app/pet/CompanionID.h"
#include "app/pet/DeskCompanion.h"
#include "app/shell/VeskModel.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/Screens.h"
#include "shared/VeskError.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace vesk {

namespace {

using StoreKey = DesktopMusicStore::Key;

QString pointText(Point point)
{
    return QString::fromStdString(json::pointText(point));
}

} // namespace

DeskSceneLibrary::DeskSceneLibrary(Platform platform, QObject* parent)
    : QObject(parent), m_defaults(platform.defaults), m_screens(platform.screens)
{
    const auto stored = m_defaults.data(storageKey);
    if (!stored)
        return;
    // On success the decoded memory is taken over whole. On failure m_saved stays empty and only
    // the flag is set, so the stored bytes remain as they are until the first persist().
    if (auto memory = decode<DeskSceneMemory>(*stored)) {
        m_saved = std::move(*memory);
        return;
    }
    m_unreadable = true;
}

// The members are QPointers, which turn null when their object is destroyed. The methods that use
// them therefore test them on each call, not just before the first install.
void DeskSceneLibrary::install(QuickPanelController& panel, VeskModel& model, DesktopMusicController& player)
{
    m_panel = &panel;
    m_model = &model;
    m_player = &player;
}

QuickPanelController* DeskSceneLibrary::panel() const
{
    return m_panel;
}

VeskModel* DeskSceneLibrary::model() const
{
    return m_model;
}

DesktopMusicController* DeskSceneLibrary::player() const
{
    return m_player;
}

const NotchPresets* DeskSceneLibrary::presets() const
{
    return m_panel ? &m_panel->layouts().presets() : nullptr;
}

void DeskSceneLibrary::replace(DeskSceneMemory next, bool announceEqual)
{
    // Compared before the move, since the old memory is gone after it. The signal comes last, so a
    // listener that reads memory() sees the new state.
    const bool differs = !(next == m_saved);
    m_saved = std::move(next);
    if (differs || announceEqual)
        emit memoryChanged();
}

void DeskSceneLibrary::persist()
{
    QByteArray data;
    // Encoding comes before any write, so a failure leaves both the stored value and the
    // unreadable flag untouched. The new memory then lives on in m_saved only.
    try {
        data = encode(m_saved);
    } catch (const VeskError&) {
        return; // a number that JSON cannot hold: nothing is written
    }
    // The old bytes sit under the very key that setData() writes below, so they have to be put
    // aside first. Clearing the flag makes this happen once.
    if (m_unreadable) {
        qCWarning(lcDesk) << "The remembered desks could not be read; they are kept aside as"
                          << storageKey + QStringLiteral("-unreadable");
        m_defaults.keepUnreadable(storageKey);
        m_unreadable = false;
    }
    m_defaults.setData(storageKey, data);
}

std::optional<DeskArrangement> DeskSceneLibrary::snapshot() const
{
    if (!m_player || !m_panel || !m_model)
        return std::nullopt;
    const DesktopMusicController& player = *m_player;
    const DesktopMusicStore& store = player.store();
    PanelServices& services = m_model->services();
    const DeskCompanion& pet = m_panel->pet();

    DeskArrangement desk;
    // For the player, a stored preference wins over the controller's own value, which is only the
    // fallback. The same holds for enabled, artwork and scale further down.
    desk.playerLayout = store.read<DesktopMusicLayout>(StoreKey::layout).value_or(player.layout());
    // The position has no fallback: with none stored, the desk carries neither a position nor a
    // display anchor.
    desk.playerPosition = store.read<QString>(StoreKey::position);
    if (desk.playerPosition) {
        const Point origin = DesktopMusicController::parsePoint(*desk.playerPosition);
        const Size size = player.size();
        // The centre and not the origin decides which screen holds the player. With two screens
        // 1920 wide side by side, a player 200 wide at x = 1900 has its centre at x = 2000 and so
        // belongs to the second one.
        const Point centre{origin.x + size.width / 2, origin.y + size.height / 2};
        const auto& screens = m_screens.screens();
        const auto holding = std::ranges::find_if(
            screens, [&](const platform::screens::Screen& screen) { return screen.frame.contains(centre); });
        if (holding != screens.end()) {
            desk.displayAnchor = DeskDisplayAnchor::make(companionID(*holding), origin, size, holding->visibleFrame);
        } else {
            // Off every screen now: the anchor remembered with this very position still says where.
            const auto remembered = m_saved.arrangements.find(DeskSceneMemory::key(m_panel->layouts().presets()));
            // The positions must match as text. If the player has moved since, the remembered
            // anchor describes another place, and the desk goes without one.
            if (remembered != m_saved.arrangements.end() && remembered->second.playerPosition == desk.playerPosition)
                desk.displayAnchor = remembered->second.displayAnchor;
        }
    }
    desk.playerEnabled = store.read<bool>(StoreKey::enabled).value_or(player.enabled());
    desk.artwork =
        store.read<MusicAppearance>(StoreKey::artwork).value_or(services.musicAppearance(MusicSurface::desktop));
    desk.speech = pet.bubblesEnabled();
    desk.bar = m_panel->desktopBar().sceneConfiguration();
    desk.notchEnabled = m_panel->showsNotchTab();
    desk.notchDisplay = m_panel->placement().display();
    desk.notchArtwork = services.musicAppearance(MusicSurface::notch);
    desk.dials = m_model->overviewLayout().modules();
    desk.pet = DeskPetArrangement{pet.enabled(), pet.skin(), pet.size(), pet.pace(), pet.selected(), pet.identity()};
    desk.finish = m_model->finish();
    desk.playerScale = store.read<double>(StoreKey::scale).value_or(player.scale());
    desk.dashboard = DeskWindowPlacement::current(m_screens);
    return desk;
}

void DeskSceneLibrary::apply(const DeskArrangement& desk)
{
    if (!m_player || !m_panel || !m_model)
        return;
    // Held strongly for the whole apply: an owner's signal may run code that drops a pointer.
    DesktopMusicController& player = *m_player;
    QuickPanelController& panel = *m_panel;
    VeskModel& model = *m_model;
    // The former value is kept and put back at the end, so an apply that runs inside another one,
    // or inside withoutSwitching(), does not clear the flag for the outer call.
    const bool nested = m_applying;
    m_applying = true;

    // An automatic change never moves the dashboard window, whichever desk a layout switch brings.
    if (desk.dashboard && !panel.applyingAutomaticDesk())
        desk.dashboard->apply(m_screens);

    player.reloadPreferences();
    // A desk without the player switches it off before the layout, scale and position change. A
    // desk with it switches it on only after them, so a player that was off comes on already
    // arranged.
    if (!desk.playerEnabled)
        player.setEnabled(false);
    player.setLayout(desk.playerLayout);
    player.setScale(desk.playerScale.value_or(1.0));
    model.services().setMusicAppearance(desk.artwork, MusicSurface::desktop);

    std::optional<QString> position = desk.playerPosition;
    // An anchor whose display is connected overrides the stored position: the origin is worked out
    // anew from that screen's visible frame. It needs the player's size, so layout and scale must
    // be set before this. With the display absent, the stored position stands.
    if (desk.displayAnchor) {
        for (const auto& screen : m_screens.screens())
            if (companionID(screen) == desk.displayAnchor->display) {
                position = pointText(desk.displayAnchor->origin(player.size(), screen.visibleFrame));
                break;
            }
    }
    // Also covers a desk without a position: if one is stored now, an empty optional is handed
    // over.
    if (position != player.store().read<QString>(StoreKey::position))
        player.restoreScenePosition(position);

    if (desk.playerEnabled)
        player.setEnabled(true);

    // Each owner stores what it is given; what already holds is not stored again.
    if (desk.bar && *desk.bar != panel.desktopBar().sceneConfiguration())
        panel.desktopBar().restoreConfiguration(*desk.bar);

    // From here an absent value leaves the setting as it is, unlike the scale above, where absence
    // means 1.0.
    if (desk.notchEnabled)
        panel.setNotchEnabled(*desk.notchEnabled);
    if (desk.notchDisplay)
        panel.placement().setDisplay(*desk.notchDisplay);
    if (desk.notchArtwork)
        model.services().setMusicAppearance(*desk.notchArtwork, MusicSurface::notch);

    if (desk.dials)
        model.restoreDeskDials(*desk.dials);
    if (desk.finish)
        model.setFinish(*desk.finish);

    DeskCompanion& pet = panel.pet();
    if (desk.pet) {
        const DeskPetArrangement& wanted = *desk.pet;
        // The identity goes first. Each comparison after it reads the pet as the earlier setters
        // left it, so whatever they changed on the way is still brought to the wanted value.
        if (wanted.identity)
            pet.restoreIdentity(*wanted.identity);
        if (wanted.skin != pet.skin())
            pet.setSkin(wanted.skin);
        if (wanted.size != pet.size())
            pet.setSize(wanted.size);
        if (wanted.pace != pet.pace())
            pet.setPace(wanted.pace);
        // A widget area that is gone leaves the pet on its current route.
        const bool known = wanted.route.kind != CompanionDestination::Case::widget
            || std::ranges::any_of(pet.zones(), [&](const auto& zone) { return zone.id == wanted.route.area; });
        if (known && wanted.route != pet.selected())
            pet.select(wanted.route);
        if (wanted.enabled != pet.enabled())
            pet.setEnabled(wanted.enabled);
    }
    // Speech is a plain field of the desk and not part of the pet arrangement, so it is applied
    // even when the desk holds no pet.
    if (pet.bubblesEnabled() != desk.speech)
        pet.setBubbles(desk.speech);

    m_applying = nested;
}

void DeskSceneLibrary::withoutSwitching(const std::function<void()>& work)
{
    const bool nested = m_applying;
    m_applying = true;
    work();
    m_applying = nested;
}

// Only the memory changes here. No desk is applied, so the screen stays as it is until the caller
// or a later switch changes it.
void DeskSceneLibrary::restoreMemory(const DeskSceneMemory& memory)
{
    if (memory == m_saved)
        return;
    replace(memory, false);
    persist();
}

// Switching on keeps the live desk as the baseline and shows the layout's own desk. Switching off
// keeps the live desk under the layout's key and brings the baseline back. Asking for the state
// that already holds does nothing, so a baseline is never overwritten by a second switch-on.
void DeskSceneLibrary::rememberDesktop(bool on)
{
    if (on == remembersDesktop() || !m_panel)
        return;
    const auto live = snapshot();
    if (!live)
        return;
    const NotchPresets& current = m_panel->layouts().presets();
    const QString key = DeskSceneMemory::key(current);
    DeskSceneMemory next = m_saved;
    DeskArrangement desk;
    if (on) {
        next.baseline = *live;
        const auto remembered = m_saved.arrangements.find(key);
        // A desk remembered from an earlier time comes back unchanged. Without one, the live desk
        // is shaped by the layout's lead.
        desk = remembered != m_saved.arrangements.end() ? remembered->second : live->startingArrangement(lead(current));
        next.arrangements.insert_or_assign(key, desk);
    } else {
        next.arrangements.insert_or_assign(key, *live);
        // The baseline is present here: the first check lets a switch-off through only while
        // remembering is on. It is copied out because the next memory drops it.
        desk = *m_saved.baseline;
        next.baseline.reset();
    }
    // The memory is swapped and stored before the desk is applied, so code that runs on the
    // owners' signals during apply() already finds the new state. The desk is a local copy and
    // does not depend on m_saved.
    replace(std::move(next), true);
    persist();
    apply(desk);
}

void DeskSceneLibrary::switchScene(const NotchPresets& from, const NotchPresets& to)
{
    if (m_applying || !remembersDesktop())
        return;
    const QString left = DeskSceneMemory::key(from);
    const QString entered = DeskSceneMemory::key(to);
    // An equal key means that the layout was edited and not left, so its desk stays on screen.
    if (left == entered)
        return;
    const auto live = snapshot();
    if (!live)
        return;
    DeskSceneMemory next = m_saved;
    // The desk on screen still belongs to the layout just left, so it is filed under the old key.
    // Going from "music" to the manual layout stores it under "music" and then looks up "manual".
    next.arrangements.insert_or_assign(left, *live);
    DeskArrangement desk;
    if (const auto remembered = m_saved.arrangements.find(entered); remembered != m_saved.arrangements.end()) {
        desk = remembered->second;
    } else {
        const auto before = from.all();
        // The manual layout counts as existing in every case. An id that is in the new record but
        // not among the old one's layouts was created by this very change, for example by saving
        // the current modules under a name.
        const bool existed = !to.selectedID
            || std::ranges::any_of(before, [&](const NotchPreset& preset) { return preset.id == *to.selectedID; });
        // A layout the change itself made starts with the desk on screen.
        desk = existed ? m_saved.baseline->startingArrangement(lead(to)) : *live;
    }
    next.arrangements.insert_or_assign(entered, desk);
    replace(std::move(next), true);
    persist();
    apply(desk);
}

std::optional<DeskArrangement> DeskSceneLibrary::arrangement(const QString& id) const
{
    // The memory is asked first, so a remembered desk hides the starter desk of the same id.
    // Nothing is stored or applied here.
    if (const auto remembered = m_saved.arrangements.find(id); remembered != m_saved.arrangements.end())
        return remembered->second;
    const std::optional<DeskArrangement> base = m_saved.baseline ? m_saved.baseline : snapshot();
    if (!base)
        return std::nullopt;
    if (const auto starter = fromRawText<DeskStarter>(id))
        return deskStarters::arrangement(*starter, *base);
    return base;
}

DeskSceneLead DeskSceneLibrary::lead(const NotchPresets& presets) const
{
    // A lead set by hand or brought by a file wins over the one suggested from the layout.
    if (const auto stored = m_saved.leads.find(DeskSceneMemory::key(presets)); stored != m_saved.leads.end())
        return stored->second;
    return deskSceneLeads::suggested(presets);
}

// Leads are kept whether or not remembering is on. No desk is applied, so a new lead shows its
// effect only when a starting desk is next built from it.
void DeskSceneLibrary::setLead(DeskSceneLead lead, const NotchPresets& presets)
{
    DeskSceneMemory next = m_saved;
    next.leads.insert_or_assign(DeskSceneMemory::key(presets), lead);
    replace(std::move(next), true);
    persist();
}

void DeskSceneLibrary::captureCurrent()
{
    if (!m_panel)
        return;
    const auto live = snapshot();
    if (!live)
        return;
    DeskSceneMemory next = m_saved;
    // Filling an empty baseline also makes remembersDesktop() true, so layout switches are
    // followed from here on. An existing baseline is kept.
    if (!next.baseline)
        next.baseline = *live;
    next.arrangements.insert_or_assign(DeskSceneMemory::key(m_panel->layouts().presets()), *live);
    replace(std::move(next), true);
    persist();
}

void DeskSceneLibrary::updateLayoutFromCurrent(const QString& id)
{
    if (!m_panel)
        return;
    const NotchPresets& current = m_panel->layouts().presets();
    if (std::ranges::none_of(current.custom, [&](const NotchPreset& preset) { return preset.id == id; }))
        return;
    const auto live = snapshot();
    if (!live)
        return;
    // Desk and lead are both taken before updatePreset(), because current refers to the live
    // presets and would show the layout after the change.
    const DeskSceneLead noted = lead(current);
    const QPointer<QuickPanelController> panel = m_panel;
    panel->layouts().updatePreset(id);
    DeskSceneMemory next = m_saved;
    next.arrangements.insert_or_assign(id, *live);
    next.leads.insert_or_assign(id, noted);
    replace(std::move(next), true);
    persist();
    // Should the update have switched layouts and brought up another desk, this puts the captured
    // one back.
    apply(*live);
}

// Erasing an id that is not there has no effect on the maps, yet the change is still announced and
// stored. The baseline is not touched.
void DeskSceneLibrary::remove(const QString& id)
{
    DeskSceneMemory next = m_saved;
    next.leads.erase(id);
    next.arrangements.erase(id);
    replace(std::move(next), true);
    persist();
}

std::optional<PersonalDeskFile> DeskSceneLibrary::exported() const
{
    if (!m_panel)
        return std::nullopt;
    auto live = snapshot();
    if (!live)
        return std::nullopt;
    // With the manual layout there may be no selected preset to take a name from, and the file is
    // then called "My Desk".
    const NotchPresets& current = m_panel->layouts().presets();
    const auto selected = current.selected();
    live->playerPosition.reset(); // the player's place travels as its display anchor
    return PersonalDeskFile{PersonalDeskFile::currentVersion, selected ? selected->name : myDesk,
        current.layout().modules(), std::move(*live), lead(current)};
}

QString DeskSceneLibrary::layoutName(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Counts graphemes and not code units, so a letter with a combining accent, two units long, is
    // one character and is kept or cut as a whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    int count = 0;
    while (count < maximumNameLength && graphemes.toNextBoundary() >= 0)
        ++count;
    // A name with fewer than forty characters runs out of boundaries, which leaves the position at
    // -1, and the full length is taken. "  Desk " is trimmed to "Desk" and stays so. With exactly
    // forty, the position is the end of the text.
    const qsizetype end = graphemes.position() >= 0 ? graphemes.position() : trimmed.size();
    return trimmed.left(end);
}

void DeskSceneLibrary::importFile(const QByteArray& data)
{
    // The size is checked before decoding, so an oversized file is never parsed. All refusals are
    // thrown before the layouts or the memory are touched.
    if (data.size() > PersonalDeskFile::maximumBytes)
        throw VeskError(tooLarge);
    const auto file = decode<PersonalDeskFile>(data);
    if (!file)
        throw VeskError(notALayout);
    const auto& panelModules = modules::panelModules;
    const bool fits = file->version == PersonalDeskFile::currentVersion && !file->modules.empty()
        && file->modules.size() <= panelModules.size()
        && std::ranges::all_of(
            file->modules, [&](Module module) { return std::ranges::find(panelModules, module) != panelModules.end(); })
        && !(file->arrangement.bar && file->arrangement.bar->pins.size() > maximumPins);
    if (!fits || !m_panel)
        throw VeskError(cannotOpen);
    const QString base = layoutName(file->name);
    // A name of nothing but spaces is trimmed to an empty one and refused here.
    if (base.isEmpty())
        throw VeskError(needsName);
    const QPointer<QuickPanelController> panel = m_panel;
    QString name = base;
    // Counts up from 2 until the name is free: with "Desk" and "Desk 2" taken, the layout becomes
    // "Desk 3".
    for (int suffix = 2; !panel->layouts().presets().canSaveName(name); ++suffix)
        name = base + QLatin1Char(' ') + QString::number(suffix);

    // The file's modules become a new layout of their own; the manual layout stays the user's. The
    // layout left keeps the desk on screen, as a switch would; the imported desk is applied once, below.
    const QString left = DeskSceneMemory::key(panel->layouts().presets());
    // Captured before the new layout is saved, while the desk on screen still belongs to the old
    // key. With remembering off there is nothing to keep for it.
    const auto live = remembersDesktop() ? snapshot() : std::nullopt;
    // Without the guard, the switch to the new layout would make switchScene() remember and apply
    // a desk of its own before the file's desk is in the memory.
    withoutSwitching([&] { panel->layouts().saveModulesAsPreset(name, file->modules); });
    // Saving runs listeners that may destroy the panel, and presets() below would then be read
    // through a null pointer.
    if (!panel)
        return;
    const NotchPresets& now = panel->layouts().presets();
    DeskSceneMemory next = m_saved;
    if (live)
        next.arrangements.insert_or_assign(left, *live);
    // The file's desk is filed under the id selected after the save. With no id selected it is
    // still applied below, but not remembered. A file without a lead gets the suggested one.
    if (now.selectedID) {
        next.arrangements.insert_or_assign(*now.selectedID, file->arrangement);
        next.leads.insert_or_assign(*now.selectedID, file->lead.value_or(deskSceneLeads::suggested(now)));
    }
    // Taken before the imported desk is applied, so the baseline holds the desktop as the user had
    // it. It also turns remembering on.
    if (!next.baseline)
        next.baseline = snapshot();
    replace(std::move(next), true);
    persist();
    apply(file->arrangement);
}

} // namespace vesk
