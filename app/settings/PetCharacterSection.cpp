/*
 * Builds the rows once in the constructor, then leaves every later change of their contents to
 * sync(), which copies the pet's current values into the tiles and pickers. A press goes the other
 * way: its handler calls the pet, and the rows follow when one of the pet's two connected signals
 * runs sync() again. The tiles depend on the order of allSkins and the pickers on the order of the
 * arrays below, because positions are turned back into values. The pet is held weakly, so once it
 * is gone presses do nothing and the last values stay on show.
 */
#include "app/settings/PetCharacterSection.h"

#include "app/pet/CompanionArtwork.h"
#include "app/pet/CompanionPace.h"
#include "app/pet/DeskCompanion.h"
#include "app/settings/PetTile.h"
#include "app/settings/SettingsForm.h"
#include "shared/Json.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Finish.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/SegmentedControl.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <array>

namespace vesk {

namespace {

// The values are matched by position, so their order must follow PetTile::Style.
const PetTile::Style tileStyle{
    false, QSizeF(34, 26), 4, 12, QFont::Normal, 8, Finish::grey(0.23), Finish::grey(0.14), 1, 1, 0.12, 4, 34};

// The position in each array is the segment number: titles() labels the segments in this order,
// indexOf() turns a value into a number, and the `chosen` handlers turn the number back. Segment 1
// of the size picker is therefore medium.
constexpr std::array sizes{CompanionSize::small, CompanionSize::medium, CompanionSize::large};
constexpr std::array paces{CompanionPace::stroll, CompanionPace::brisk};

// Needs a value whose raw text is not empty, since the first character is rewritten without a
// length check.
template <typename E>
QString capitalised(E value)
{
    QString raw = rawText(value);
    raw[0] = raw[0].toUpper();
    return raw;
}

template <typename Array>
QStringList titles(const Array& cases)
{
    QStringList texts;
    for (const auto value : cases)
        texts << capitalised(value);
    return texts;
}

// A value that is not listed gives 0, so the picker then shows its first segment. With `paces`,
// brisk gives 1.
template <typename Array, typename E>
int indexOf(const Array& cases, E value)
{
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i] == value)
            return int(i);
    return 0;
}

} // namespace

PetCharacterSection::PetCharacterSection(DeskCompanion& pet, VeskFinish finish, QWidget* parent)
    : QWidget(parent), m_pet(&pet), m_finish(finish)
{
    setObjectName(QStringLiteral("pet-character"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    settingsForm::helpLine(
        *rows, QStringLiteral("Your pet steps away during full screen and returns to its route on the desktop."));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    int index = 0;
    // Tiles are stored in the order of allSkins, and sync() relies on that to pair them by index.
    // Three go in a row: index 4 lands in row 1, column 1.
    for (const CompanionSkin skin : allSkins) {
        const QString text = skin == CompanionSkin::custom ? QStringLiteral("Custom") : skin::title(skin);
        auto* tile = new PetTile(text, tileStyle);
        tile->setObjectName(QStringLiteral("desk-pet-") + rawText(skin));
        grid->addWidget(tile, index / 3, index % 3);
        ++index;
        m_tiles.push_back(tile);
        // The skin is captured by value because the loop variable is gone by the time of a click.
        // Pressing the tile already chosen stores nothing.
        connect(tile, &QAbstractButton::clicked, this, [this, skin] {
            if (m_pet && m_pet->skin() != skin)
                m_pet->setSkin(skin);
        });
    }
    // The tiles were made without a parent; adding the grid to the section's own layout gives them
    // one, and with it an owner.
    rows->addLayout(grid);

    m_import = new ControlButton(QStringLiteral("Import PNG…"));
    m_import->setObjectName(QStringLiteral("desk-pet-import"));
    settingsForm::labelledRow(*rows, QStringLiteral("Custom character"), m_import);
    // The window is looked up at the click, because the section may not yet sit in its final
    // window while it is being constructed.
    connect(m_import, &QAbstractButton::clicked, this, [this] {
        if (m_pet)
            m_pet->importArtwork(window());
    });

    m_size = settingsForm::segmented(*rows, "desk-pet-size", QStringLiteral("Pet size"), titles(sizes));
    m_pace = settingsForm::segmented(*rows, nullptr, QStringLiteral("Walking pace"), titles(paces));
    // `chosen` comes from a press only, and only a different value is stored: the pet's own value
    // shown here never stores again.
    connect(m_size, &SegmentedControl::chosen, this, [this](int i) {
        // The range is tested before the cast, as a negative index would turn into a huge unsigned
        // one. For sizes, 0 to 2 pass.
        if (m_pet && i >= 0 && i < int(sizes.size()) && m_pet->size() != sizes[std::size_t(i)])
            m_pet->setSize(sizes[std::size_t(i)]);
    });
    connect(m_pace, &SegmentedControl::chosen, this, [this](int i) {
        if (m_pet && i >= 0 && i < int(paces.size()) && m_pet->pace() != paces[std::size_t(i)])
            m_pet->setPace(paces[std::size_t(i)]);
    });

    connect(&pet, &DeskCompanion::preferencesChanged, this, &PetCharacterSection::sync);
    connect(&pet, &DeskCompanion::customImageChanged, this, &PetCharacterSection::sync);
    // Runs last because it uses the tiles and both pickers, which have no values until the lines
    // above have made them.
    sync();
}

void PetCharacterSection::setFinish(VeskFinish finish)
{
    if (m_finish == finish)
        return;
    m_finish = finish;
    sync();
}

void PetCharacterSection::sync()
{
    if (!m_pet)
        return;
    const bool monochrome = m_finish == VeskFinish::monochrome;
    const QColor mark = signal(m_finish);
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        // Holds only while there is one tile for each entry of allSkins, in the same order.
        const CompanionSkin skin = allSkins[i];
        PetTile& tile = *m_tiles[i];
        if (skin == CompanionSkin::custom) {
            // Without an imported picture the tile is hidden and given an empty image, so a
            // removed picture does not linger in it.
            tile.setVisible(m_pet->customImage().has_value());
            tile.setPicture(m_pet->customImage().value_or(QImage()));
        } else {
            tile.setPicture(artwork::sprite(skin, 0, CompanionPose::walk, monochrome));
        }
        tile.setChosen(m_pet->skin() == skin);
        tile.setSignal(mark);
    }
    m_size->setSelected(indexOf(sizes, m_pet->size()));
    m_pace->setSelected(indexOf(paces, m_pet->pace()));
}

} // namespace vesk
