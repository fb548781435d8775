#pragma once

#include "app/desk/DeskArrangement.h"
#include "app/desk/DeskSceneLead.h"
#include "app/desk/DeskSceneMemory.h"
#include "app/desk/PersonalDeskFile.h"
#include "shared/NotchPresets.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace platform::defaults {
class Defaults;
}
namespace platform::screens {
class Screens;
}

namespace vesk {

class DesktopMusicController;
class QuickPanelController;
class VeskModel;

// The live desk captured as one arrangement and put back in a fixed order, one desk remembered per
// notch layout and switched with the layout, and the desk as a layout file and back. Owned by the
// notch panel controller; the start-up attaches the panel, the model and the desktop player, and
// until then nothing is captured or applied. Main thread only.
class DeskSceneLibrary final : public QObject {
    Q_OBJECT

public:
    static inline const QString storageKey = QStringLiteral("vesk-desk-scenes");
    static inline const QString myDesk = QStringLiteral("My Desk");
    static inline const QString tooLarge = QStringLiteral("Choose a Tallowmere layout smaller than 128 KB.");
    static inline const QString notALayout = QStringLiteral("This file isn’t a Tallowmere layout.");
    static inline const QString cannotOpen =
        QStringLiteral("This layout cannot be opened by this version of Tallowmere.");
    static inline const QString needsName = QStringLiteral("The layout needs a name.");
    static constexpr int maximumNameLength = 40; // characters as the user sees them
    static constexpr std::size_t maximumPins = 32;

    struct Platform {
        platform::defaults::Defaults& defaults;
        platform::screens::Screens& screens;
    };

    // Reads the remembered desks; a stored memory that does not decode reads as empty.
    explicit DeskSceneLibrary(Platform platform, QObject* parent = nullptr);

    // Keeps the three weakly; every call stores them again.
    void install(QuickPanelController& panel, VeskModel& model, DesktopMusicController& player);

    QuickPanelController* panel() const;
    VeskModel* model() const;
    DesktopMusicController* player() const;

    const DeskSceneMemory& memory() const { return m_saved; }
    // Remembering a desk per layout is on exactly while the memory holds a baseline.
    bool remembersDesktop() const { return m_saved.baseline.has_value(); }

    // The live desk; none unless all three owners are attached.
    std::optional<DeskArrangement> snapshot() const;
    // Pushes a desk into the live desk: the dashboard window (left where it is while automatic
    // layouts apply a desk), the player, its position, the player
    // switched on, the Desktop Bar, the notch, the dials, the finish, the pet, its speech bubbles.
    void apply(const DeskArrangement& desk);
    // Replaces the memory when it differs, and stores it.
    void restoreMemory(const DeskSceneMemory& memory);
    void rememberDesktop(bool on);
    // Follows a stored change of the notch layouts: with remembering on and another layout key,
    // remembers the desk on screen under the old one and applies the new one's.
    void switchScene(const NotchPresets& from, const NotchPresets& to);
    // The desk a layout would get: its remembered one, else the baseline (or the live desk) made
    // into the starter desk of the same id where there is one.
    std::optional<DeskArrangement> arrangement(const QString& id) const;
    DeskSceneLead lead(const NotchPresets& presets) const;
    void setLead(DeskSceneLead lead, const NotchPresets& presets);
    // Remembers the live desk for the layout in use; without a baseline it becomes the baseline too.
    void captureCurrent();
    // Rewrites a saved layout from the live desk: its modules, desk and lead. Built-in layouts stay.
    void updateLayoutFromCurrent(const QString& id);
    // Forgets a layout's desk and lead.
    void remove(const QString& id);
    // The live desk as a layout file, without the player's stored position.
    std::optional<PersonalDeskFile> exported() const;
    // Checks a layout file whole, then saves it as a new notch layout with its desk and applies it.
    // Throws VeskError with the refusal; a refused file changes nothing.
    void importFile(const QByteArray& data);

    // Runs `work` without following the layout switches it causes: a checkpoint put back brings
    // its own memory and desk.
    void withoutSwitching(const std::function<void()>& work);

    // The name a layout file's name becomes: trimmed and cut to 40 characters, never inside one.
    static QString layoutName(const QString& name);

signals:
    void memoryChanged();

private:
    // Every change of the memory goes through here; a whole replacement of an equal memory is
    // silent, a change made inside it always announced.
    void replace(DeskSceneMemory next, bool announceEqual);
    void persist();
    const NotchPresets* presets() const;

    platform::defaults::Defaults& m_defaults;
    platform::screens::Screens& m_screens;
    DeskSceneMemory m_saved;
    // The stored memory did not decode; it is kept aside before the first store replaces it.
    bool m_unreadable = false;
    // A desk is being applied: a layout switch it causes does not apply another.
    bool m_applying = false;
    QPointer<QuickPanelController> m_panel;
    QPointer<VeskModel> m_model;
    QPointer<DesktopMusicController> m_player;
};

} // namespace vesk
