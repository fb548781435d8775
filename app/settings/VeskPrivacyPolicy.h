#pragma once

#include <QDialog>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace vesk {

// The privacy statement as a sheet over the settings window: four headed paragraphs of fixed text
// that the user can select and copy, and "Done" (Escape too).
class VeskPrivacyPolicy final : public QDialog {
    Q_OBJECT

public:
    static constexpr int width = 454;
    static constexpr int fullHeight = 495;
    // A screen too low for the sheet still leaves room for the title and some text, which scrolls.
    static constexpr int minimumHeight = 240;

    // What the statement names that a build decides; a sentence naming an empty value is left out.
    struct Contact {
        QString updateHost;     // the server that answers update checks; empty: the build checks none
        QString supportName;    // whoever answers support mail
        QString privacyAddress; // where privacy requests go
    };
    using Section = std::pair<QString, QString>; // heading, paragraph

    // Its height follows the visible height of the screen it opens on; without one it is full height.
    VeskPrivacyPolicy(const Contact& contact, std::optional<double> visibleHeight, QWidget* parent = nullptr);

    static std::vector<Section> sections(const Contact& contact);
    static int height(std::optional<double> visibleHeight);
};

} // namespace vesk
