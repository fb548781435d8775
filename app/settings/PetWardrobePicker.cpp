/*
 * Lays out one tile for each entry of allWearables in a single row and keeps their pictures,
 * chosen marks and signal colours in step with the pet. A press only calls setAccessory on the pet
 * and marks nothing itself. The marking comes from sync, which the constructor, setMonochrome and
 * the pet's two change signals run. Tile i stands for allWearables[i], so the tiles must stay in
 * that order.
 */
#include "app/settings/PetWardrobePicker.h"

#include "app/pet/CompanionArtwork.h"
#include "app/pet/DeskCompanion.h"
#include "app/pet/PetWearables.h"
#include "app/settings/PetTile.h"
#include "shared/Json.h"
#include "shared/design/Finish.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/ViewEnvironment.h"

#include <QGridLayout>

namespace vesk {

namespace {

QColor whiteAt(double level, double opacity)
{
    // The level picks the grey and the opacity is laid over it: whiteAt(0.19, 0.1) is the same
    // grey as whiteAt(0.19, 1) at a tenth of its strength.
    QColor color = Finish::grey(level);
    color.setAlphaF(float(opacity));
    return color;
}

const PetTile::Style tileStyle{
    true, QSizeF(42, 42), 7, 11, QFont::Medium, 10, whiteAt(0.19, 1), whiteAt(0.19, 0.1), 1.5, 1, 0.14, 10, 0};

} // namespace

PetWardrobePicker::PetWardrobePicker(DeskCompanion& pet, bool monochrome, QWidget* parent)
    : QWidget(parent), m_pet(&pet), m_monochrome(monochrome)
{
    setObjectName(QStringLiteral("pet-wardrobe"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int column = 0;
    for (const PetWearable wearable : allWearables) {
        auto* tile = new PetTile(title(wearable), tileStyle);
        tile->setObjectName(QStringLiteral("pet-wear-") + rawText(wearable));
        grid->addWidget(tile, 0, column);
        grid->setColumnStretch(column, 1);
        ++column;
        m_tiles.push_back(tile);
        connect(tile, &QAbstractButton::clicked, this, [this, wearable] {
            // m_pet turns null when the pet is destroyed, and a press then does nothing.
            if (m_pet)
                m_pet->setAccessory(wearable);
        });
    }
    connect(&pet, &DeskCompanion::preferencesChanged, this, &PetWardrobePicker::sync);
    connect(&pet, &DeskCompanion::customImageChanged, this, &PetWardrobePicker::sync);
    // The signals report later changes only, so the first pictures and mark are set here.
    sync();
}

void PetWardrobePicker::setMonochrome(bool monochrome)
{
    // An unchanged value ends here, which spares composing every tile's picture again.
    if (m_monochrome == monochrome)
        return;
    m_monochrome = monochrome;
    sync();
}

void PetWardrobePicker::sync()
{
    if (!m_pet)
        return;
    const CompanionSkin skin = m_pet->skin();
    // The custom character without its picture stands in with pip's frame, dressed as the custom one.
    QImage base;
    if (skin == CompanionSkin::custom && m_pet->customImage())
        base = *m_pet->customImage();
    else
        base = artwork::sprite(
            skin == CompanionSkin::custom ? CompanionSkin::pip : skin, 0, CompanionPose::walk, m_monochrome);
    // The settings window gives its views no finish of their own: the border is graphite's signal.
    const QColor mark = signal(ViewEnvironment::of(this).finish);
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        const PetWearable wearable = allWearables[i];
        m_tiles[i]->setPicture(
            wearable == PetWearable::none ? base : wearables::apply(wearable, base, skin, m_monochrome));
        m_tiles[i]->setChosen(wearable == m_pet->accessory());
        m_tiles[i]->setSignal(mark);
    }
}

} // namespace vesk
