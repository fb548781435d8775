#pragma once

// The Desk Pet tab over a desk pet and a desktop player on simulated backends and the manual clock.
#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/pet/BoundaryPicker.h"
#include "app/pet/BoundarySurface.h"
#include "app/pet/DeskCompanion.h"
#include "app/settings/PetSettings.h"
#include "platform/appearance/SimulatedDesktopAppearance.h"
#include "platform/wake/Wake.h"
#include "tests/pet/PetFixture.h"

#include <QAbstractButton>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vesk::test {

struct PetTab : PetPlatform {
    platform::wake::SimulatedWake wake;
    platform::appearance::SimulatedDesktopAppearance appearance;
    DesktopMusicStore store{TestEnvironment::current().makeFolder(QStringLiteral("group")) + "/snapshot.json"};
    std::unique_ptr<DeskCompanion> pet;
    std::unique_ptr<DesktopMusicController> player;
    std::unique_ptr<PetSettings> tab;
    // The test main's zone and locale unless a test says otherwise.
    CalendarContext calendar = CalendarContext::current();

    // Cases of one test share its home: each starts from a pet and a player never set.
    PetTab()
    {
        defaults->remove(DeskCompanion::settingsKey);
        defaults->remove(DeskCompanion::settingsKey + QStringLiteral("-art"));
        store.clear(DesktopMusicStore::Key::enabled);
    }

    // A fresh pet over the stored settings, and the tab over it.
    PetTab& make(VeskFinish finish = VeskFinish::graphite, bool notch = true,
        std::optional<DesktopMusicStore*> playerStore = std::nullopt)
    {
        tab.reset();
        pet = std::make_unique<DeskCompanion>(DeskCompanion::Platform{clock, *defaults, screens, windows, pointer, wake,
            &appearance, nullptr, &store, {}, QString(), [this] { return calendar; }});
        pet->updateAnchor(screens.screens()[0], std::nullopt, true, finish);
        player = std::make_unique<DesktopMusicController>(DesktopMusicController::Platform{
            playerStore ? **playerStore : store, clock, *defaults, screens, &windows, nullptr, false});
        player->reloadPreferences();
        tab = std::make_unique<PetSettings>(
            *pet, finish, notch, *player, [] {},
            PetSettings::Platform{clock, &appearance, [this] { return calendar; }});
        tab->resize(500, 1500);
        return *this;
    }

    template <typename T = QWidget>
    T& control(const QString& id) const
    {
        auto* found = tab->findChild<T*>(id);
        EXPECT_NE(found, nullptr) << id.toStdString();
        return *found;
    }
    QAbstractButton& button(const QString& id) const { return control<QAbstractButton>(id); }
    bool shown(const QString& id) const { return control(id).isVisibleTo(tab.get()); }

    // A PNG of a yellow block on a clear ground, as a user's artwork.
    QString artworkFile(QSize size = {40, 48}) const
    {
        QImage art(size, QImage::Format_ARGB32);
        art.fill(Qt::transparent);
        QPainter painter(&art);
        painter.fillRect(QRect(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2), Qt::yellow);
        painter.end();
        const QString path = TestEnvironment::current().makeFolder(QStringLiteral("art")) + "/pet.png";
        art.save(path);
        return path;
    }

    // The open marking window holding the keyboard, and a key pressed on it.
    BoundaryPicker* keyPicker() const { return qobject_cast<BoundaryPicker*>(windows.grabbing()); }
    void press(BoundaryPicker& picker, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&picker.surface(), key, modifiers);
    }
    // Marks an area with Return at once on the first screen.
    void markDefaultArea()
    {
        pet->markWidget();
        ASSERT_FALSE(pet->pickers().empty());
        press(*pet->pickers().front(), Qt::Key_Return);
    }
};

} // namespace vesk::test
