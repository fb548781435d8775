/*
 * Turns the contact details of a build into the wording of the privacy sheet and lays that wording
 * out in a dialog. The constructor takes its fixed size from height(), puts the title and the Done
 * button in a header, and fills a scroll area with one heading and one paragraph for each pair
 * that sections() returns. Both helpers are static and work from their arguments alone, so text
 * and size can be had without a dialog. The text is read once, during construction, so later
 * changes to the contact don't reach an open sheet.
 */
#include "app/settings/VeskPrivacyPolicy.h"

#include "app/settings/SettingsPalette.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vesk {

// Three of the four paragraphs are constant. The last one depends on the contact and is gathered
// sentence by sentence before the result is put together.
std::vector<VeskPrivacyPolicy::Section> VeskPrivacyPolicy::sections(const Contact& contact)
{
    // Each entry holds whole sentences without a space at either end. The join at the end puts one
    // space between entries, so a sentence that is left out leaves no double gap.
    QStringList retention{QStringLiteral(
        "Tallowmere has no account, tracking SDK or advertising. Clipboard history is off until you turn it on, "
        "stays in memory and clears when you quit. If you turn on finished downloads, the app looks at file names "
        "and sizes in your Downloads folder. If you turn on volume and brightness keys, it handles only those keys; "
        "it does not read what you type.")};
    // One of the two sentences is added in either case, so the statement says what the build does
    // about updates even when it has no update host.
    if (contact.updateHost.isEmpty())
        retention << QStringLiteral("This build does not check for updates.");
    else
        retention << QStringLiteral("Checking for updates, which you can turn off in Settings, asks ")
                + contact.updateHost
                + QStringLiteral(" for the latest version and sends nothing about you or your computer’s contents.");
    retention << QStringLiteral(
        "Spotify covers are loaded from Spotify. Weather searches send the name you type, and forecasts the chosen "
        "city’s coordinates, to Open-Meteo; your location is never read. Questions you ask Claude Code are sent by "
        "that tool to Claude under your own account. Preferences and snapshots stay in its local containers until "
        "replaced or removed.");
    // Without this check an empty name would leave a sentence with a hole in it. The general
    // sentence about support mail below is added regardless.
    if (!contact.supportName.isEmpty())
        retention << QStringLiteral("Emailing support sends the content you choose to ") + contact.supportName
                + QStringLiteral(" through your mail provider.");
    retention << QStringLiteral("Support mail is kept only as needed to answer the request.");
    // The address comes last in the sentence, so the full stop is appended separately after it.
    if (!contact.privacyAddress.isEmpty())
        retention << QStringLiteral("For a privacy question or a request to delete support correspondence, write to ")
                + contact.privacyAddress + u'.';

    // The order here is the order on the sheet, because the constructor walks the vector from
    // front to back.
    return {
        {QStringLiteral("On your computer"),
            QStringLiteral(
                "Tallowmere runs locally. Sound levels, battery and system readings, focus sessions, Desk Pet choices "
                "and window layouts are processed on your computer. Focus keeps seven days of local daily totals. "
                "Automatic layouts use your chosen focus, display, power and audio conditions. The dashboard, Live "
                "Music and widgets share local snapshots so each can show the latest available reading.")},
        {QStringLiteral("Optional permissions"),
            QStringLiteral(
                "Calendar access reads event titles and times, and looks for a supported meeting link in the event "
                "URL, location or notes. Tallowmere controls your music player or Spotify through the desktop’s "
                "media controls and, if you separately enable it, empties the Trash.")},
        {QStringLiteral("Files and music"),
            QStringLiteral(
                "The app reads folders you choose for storage and cache inspection. It remembers an authorized folder "
                "locally until you forget it. Pocket keeps up to 20 file references or links on this computer, "
                "without copying file contents. Removing a Pocket item releases its reference and leaves the "
                "original file in place. Disk history keeps local capacity readings and totals for watched folders "
                "for up to eight days. Track information and a small artwork image can be stored locally for the "
                "player and widgets. A picture you choose for the notch background is copied, blurred and kept only "
                "on this computer.")},
        {QStringLiteral("Retention and contact"), retention.join(u' ')},
    };
}

// Leaves 120 pixels of the visible height free and keeps the result between minimumHeight and
// fullHeight. A visible height of 800 gives 680 and is capped to 495, 600 gives 480, and 300 gives
// 180 and is raised to 240. Full height is reached from 615 upwards.
int VeskPrivacyPolicy::height(std::optional<double> visibleHeight)
{
    // NaN and infinity count as no screen, since converting either to int is undefined.
    if (!visibleHeight || !std::isfinite(*visibleHeight))
        return fullHeight;
    // The cap is applied while the value is still a double, so a very large height can't overflow
    // the conversion to int.
    return std::max(minimumHeight, int(std::min<double>(fullHeight, std::floor(*visibleHeight - 120))));
}

VeskPrivacyPolicy::VeskPrivacyPolicy(const Contact& contact, std::optional<double> visibleHeight, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("settings-privacy-sheet"));
    setWindowTitle(QStringLiteral("Privacy Policy"));
    // Blocks input to the window that owns the sheet, not to the program's other windows.
    setWindowModality(Qt::WindowModal);
    setAutoFillBackground(true);
    // The size doesn't follow the text. Whatever doesn't fit is reached by scrolling.
    setFixedSize(width, height(visibleHeight));
    // The parent may be null, and a reference to the owner can only be formed when there is one.
    if (parent)
        followOwnerEnvironment(*this, *parent);
    followSettingsPalette(*this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);

    // The header sits outside the scroll area, so the title and Done stay in view while the text
    // moves.
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Privacy Policy"));
    title->setObjectName(QStringLiteral("privacy-title"));
    title->setFont(Fonts::font(22, QFont::Bold));
    title->setAccessibleDescription(QStringLiteral("heading"));
    header->addWidget(title);
    header->addStretch(1);
    auto* done = new ControlButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("privacy-done"));
    header->addWidget(done);
    // Escape rejects the dialog as Done does.
    connect(done, &QAbstractButton::clicked, this, &QDialog::reject);
    // The labels and the button were made without a parent. Joining the dialog's layout makes them
    // its children, which also settles who deletes them.
    column->addLayout(header);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("privacy-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the width of the viewport, so the paragraphs wrap to it. This matters because
    // the horizontal scroll bar is off and wider text would be cut.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* sectionsColumn = new QVBoxLayout(body);
    // A gap before the scroll bar, so the text never runs into it.
    sectionsColumn->setContentsMargins(0, 0, 12, 0);
    sectionsColumn->setSpacing(18);
    for (const auto& [heading, paragraph] : sections(contact)) {
        auto* section = new QVBoxLayout;
        section->setSpacing(5);
        auto* headingLabel = new QLabel(heading);
        headingLabel->setTextFormat(Qt::PlainText);
        headingLabel->setFont(Fonts::font(13, QFont::DemiBold));
        headingLabel->setAccessibleDescription(QStringLiteral("heading"));
        section->addWidget(headingLabel);
        auto* text = new QLabel(paragraph);
        text->setObjectName(QStringLiteral("privacy-paragraph"));
        // The paragraph may contain values from the contact. Plain text keeps Qt from guessing the
        // format and reading characters in them as markup.
        text->setTextFormat(Qt::PlainText);
        text->setFont(Fonts::font(13));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        section->addWidget(text);
        sectionsColumn->addLayout(section);
    }
    // Takes up spare height when the text is shorter than the viewport, so the sections stay at
    // the top with their own spacing.
    sectionsColumn->addStretch(1);
    // The scroll area takes ownership of the body. Its layout has to be in place before this call,
    // or Qt won't show the contents properly.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
}

} // namespace vesk
