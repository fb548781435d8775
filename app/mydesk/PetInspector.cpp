/*
 * Lets the user edit the desk pet's name, looks, character traits and habits, with each edit
 * passed to DeskCompanion as one desk change. The handlers share a small helper, edit, that wraps
 * a setter call in the desk's perform(). Changes return through the pet's own signals to follow(),
 * which reloads the controls from the pet and also runs once at the end of construction. The
 * character list is the one part whose contents vary, so it is matched by stored text and not by
 * position.
 */
#include "app/mydesk/PetInspector.h"

#include "app/mydesk/DeskInspectorKit.h"
#include "app/mydesk/MyDeskView.h"
#include "app/notch/QuickPanelController.h"
#include "app/pet/CompanionPace.h"
#include "app/pet/DeskCompanion.h"
#include "app/pet/PetPersonality.h"
#include "app/pet/PetWearable.h"
#include "app/settings/PetNameEditor.h"
#include "shared/Json.h"
#include "shared/design/SegmentedControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

// Segment titles, the index from a press and the selection in follow() share this order, so index
// 1 means medium in all three.
constexpr std::array petSizes{CompanionSize::small, CompanionSize::medium, CompanionSize::large};

// Turns "small" into "Small" and leaves the rest of the text as it is. An empty string stays
// empty, since left() and mid() accept it.
QString capitalised(const QString& raw)
{
    return raw.left(1).toUpper() + raw.mid(1);
}

} // namespace

// Lists the skins to offer, in the order of allSkins. The custom one appears when there is artwork
// for it, or when the pet already wears it: with hasArtwork false and current custom it is still
// listed, so the combo box has a row to show as current.
std::vector<CompanionSkin> PetInspector::characters(bool hasArtwork, CompanionSkin current)
{
    std::vector<CompanionSkin> list;
    for (const CompanionSkin skin : allSkins)
        if (skin != CompanionSkin::custom || hasArtwork || current == CompanionSkin::custom)
            list.push_back(skin);
    return list;
}

PetInspector::PetInspector(MyDeskView& desk, QWidget* parent) : QWidget(parent), m_desk(desk)
{
    setObjectName(QStringLiteral("desk-pet-inspector"));
    DeskCompanion& pet = desk.panel().pet();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    // The pet is looked up when the change runs, not when the handler is made. The handlers
    // capture edit by value because this local is gone once the constructor returns.
    const auto edit = [this](std::function<void(DeskCompanion&)> change) {
        m_desk.perform([this, change] { change(m_desk.panel().pet()); });
    };

    // The second argument is the skin's title, which follow() later passes as the placeholder, so
    // it has to be renewed whenever the skin changes.
    m_name = new PetNameEditor(pet.identity().name, skin::title(pet.skin()),
        [edit](const QString& name) { edit([name](DeskCompanion& pet) { pet.setName(name); }); });
    column->addWidget(deskKit::field(QStringLiteral("Name"), m_name, this));

    m_character = new QComboBox;
    m_character->setObjectName(QStringLiteral("desk-pet-character"));
    m_character->setAccessibleName(QStringLiteral("Character"));
    connect(m_character, &QComboBox::activated, this, [this, edit](int index) {
        // The row's data is read instead of using the index on allSkins, because leaving out the
        // custom skin can shift the rows after it. Text that matches no skin gives an empty result
        // and changes nothing.
        const auto skin = fromRawText<CompanionSkin>(m_character->itemData(index).toString());
        if (skin)
            edit([skin](DeskCompanion& pet) { pet.setSkin(*skin); });
    });
    column->addWidget(deskKit::field(QStringLiteral("Character"), m_character, this));

    QStringList sizes;
    for (const CompanionSize each : petSizes)
        sizes << capitalised(rawText(each));
    m_size = new SegmentedControl(sizes, deskKit::segments);
    m_size->setAccessibleName(QStringLiteral("Size"));
    connect(m_size, &SegmentedControl::chosen, this, [edit](int index) {
        const CompanionSize size = petSizes[std::size_t(index)];
        edit([size](DeskCompanion& pet) { pet.setSize(size); });
    });
    column->addWidget(deskKit::field(QStringLiteral("Size"), m_size, this));

    m_more = new DeskDisclosure(QStringLiteral("Personality & accessories"), this);
    m_more->content().setSpacing(16);
    // This section shares the desk's advanced flag with the notch inspector's "More options"; the
    // state comes back through advancedChanged.
    connect(m_more, &DeskDisclosure::toggled, &desk, &MyDeskView::setAdvanced);
    auto* personality = new QWidget;
    auto* personalityColumn = new QVBoxLayout(personality);
    personalityColumn->setContentsMargins(0, 0, 0, 0);
    personalityColumn->setSpacing(8);
    QStringList personalities;
    for (const PetPersonality each : allPersonalities)
        personalities << personality::title(each);
    m_personality = new SegmentedControl(personalities, deskKit::segments, personality);
    m_personality->setObjectName(QStringLiteral("pet-personality"));
    m_personality->setAccessibleName(QStringLiteral("Personality"));
    // The index maps back through allPersonalities, the list the titles were built from, so both
    // must keep using the same one.
    connect(m_personality, &SegmentedControl::chosen, this, [edit](int index) {
        const PetPersonality chosen = allPersonalities[std::size_t(index)];
        edit([chosen](DeskCompanion& pet) { pet.setPersonality(chosen); });
    });
    personalityColumn->addWidget(m_personality);
    // The caption starts empty because its text depends on the chosen personality; follow() fills
    // it in.
    m_personalityCaption = deskKit::caption({}, personality);
    m_personalityCaption->setObjectName(QStringLiteral("pet-personality-caption"));
    personalityColumn->addWidget(m_personalityCaption);
    m_more->content().addWidget(deskKit::field(QStringLiteral("Personality"), personality, m_more));
    m_accessory = new QComboBox;
    m_accessory->setObjectName(QStringLiteral("pet-accessory"));
    m_accessory->setAccessibleName(QStringLiteral("Accessory"));
    for (const PetWearable each : allWearables)
        m_accessory->addItem(title(each));
    connect(m_accessory, &QComboBox::activated, this, [edit](int index) {
        const PetWearable chosen = allWearables[std::size_t(index)];
        edit([chosen](DeskCompanion& pet) { pet.setAccessory(chosen); });
    });
    m_more->content().addWidget(deskKit::field(QStringLiteral("Accessory"), m_accessory, m_more));
    column->addWidget(m_more);

    auto* focus = new QWidget(this);
    auto* focusColumn = new QVBoxLayout(focus);
    focusColumn->setContentsMargins(0, 0, 0, 0);
    focusColumn->setSpacing(6);
    m_focusBuddy = new QCheckBox(QStringLiteral("Focus buddy"), focus);
    m_focusBuddy->setObjectName(QStringLiteral("pet-focus-buddy"));
    // clicked answers the user alone, so the setChecked() in follow() does not start another edit.
    connect(m_focusBuddy, &QCheckBox::clicked, this,
        [edit](bool on) { edit([on](DeskCompanion& pet) { pet.setFocusBuddy(on); }); });
    focusColumn->addWidget(m_focusBuddy);
    m_focusCaption = deskKit::caption({}, focus);
    m_focusCaption->setObjectName(QStringLiteral("pet-focus-caption"));
    focusColumn->addWidget(m_focusCaption);
    column->addWidget(focus);

    m_bubbles = new QCheckBox(QStringLiteral("Speech bubbles"), this);
    m_bubbles->setObjectName(QStringLiteral("desk-pet-bubbles"));
    connect(m_bubbles, &QCheckBox::clicked, this,
        [edit](bool on) { edit([on](DeskCompanion& pet) { pet.setBubbles(on); }); });
    column->addWidget(m_bubbles);

    m_studio = new DeskLinkButton(QStringLiteral("Pet studio & routes…"), this);
    m_studio->setObjectName(QStringLiteral("desk-pet-studio"));
    // Opening the settings is no edit of the pet, so it calls the desk directly and bypasses the
    // helper.
    connect(m_studio, &QAbstractButton::clicked, this, [this] { m_desk.openPetSettings(); });
    column->addWidget(m_studio, 0, Qt::AlignLeft);

    connect(&pet, &DeskCompanion::preferencesChanged, this, &PetInspector::follow);
    // The custom image matters here because its presence decides whether the custom skin is
    // offered.
    connect(&pet, &DeskCompanion::customImageChanged, this, &PetInspector::follow);
    // Focusing can start or end without any edit in this inspector, and the caption below "Focus
    // buddy" has to change with it.
    connect(&pet, &DeskCompanion::focusingChanged, this, &PetInspector::follow);
    connect(&desk, &MyDeskView::advancedChanged, this, &PetInspector::follow);
    follow();
}

// Reloads each control from the pet. The order matters for the character box alone: its rows must
// be right before the current one is looked up.
void PetInspector::follow()
{
    const DeskCompanion& pet = m_desk.panel().pet();
    m_name->setName(pet.identity().name);
    m_name->setPlaceholder(skin::title(pet.skin()));

    const auto list = characters(pet.customImage().has_value(), pet.skin());
    // The counts are compared first, and the loop runs only while same holds, so list is never
    // read past its end.
    bool same = m_character->count() == int(list.size());
    for (int i = 0; same && i < m_character->count(); ++i)
        same = m_character->itemData(i).toString() == rawText(list[std::size_t(i)]);
    // The rows are rebuilt only if they differ, so a new name or size does not empty and refill
    // the box.
    if (!same) {
        m_character->clear();
        for (const CompanionSkin each : list)
            m_character->addItem(skin::title(each), rawText(each));
    }
    // characters() includes the custom skin whenever the pet wears it, so that skin is found here
    // even without artwork.
    m_character->setCurrentIndex(m_character->findData(rawText(pet.skin())));
    m_size->setSelected(deskKit::indexOf(petSizes, pet.size()));
    m_more->setExpanded(m_desk.advanced());
    m_personality->setSelected(deskKit::indexOf(allPersonalities, pet.personality()));
    m_personalityCaption->setText(personality::description(pet.personality()));
    m_accessory->setCurrentIndex(deskKit::indexOf(allWearables, pet.accessory()));
    m_focusBuddy->setChecked(pet.focusBuddy());
    // The text depends on whether a session is running now, not on the box above it, so it can
    // change while the tick stays the same.
    m_focusCaption->setText(pet.focusing()
            ? QStringLiteral("Headphones on. Messages and dancing wait until the session ends.")
            : QStringLiteral("Quiet company during a Tallowmere focus session."));
    m_bubbles->setChecked(pet.bubblesEnabled());
}

} // namespace vesk
