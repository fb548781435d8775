/*
 * Registers the font files of three families with Qt and hands out fonts set in them. Every lookup
 * goes through family, which calls load first, so no caller has to load beforehand. The first load
 * settles the names and the result for the whole process. A family with no usable file keeps an
 * empty name, and font then leaves Qt's default family in place.
 */
#include "shared/design/Fonts.h"

#include "shared/design/DesignLog.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace vesk::Fonts {

namespace {

struct Family {
    const char* name;
    // Unused places are null and skipped by load.
    std::array<const char*, 8> files;
};

// fonts-roboto-unhinted, fonts-jetbrains-mono and fonts-comfortaa.
const std::array<Family, 3> families{{
    {"Roboto",
        {"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Thin.ttf",
            "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Light.ttf",
            "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf",
            "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf",
            "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf",
            "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Black.ttf", nullptr, nullptr}},
    {"JetBrains Mono",
        {"/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Thin.ttf",
            "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Light.ttf",
            "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf",
            "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Medium.ttf",
            "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-SemiBold.ttf",
            "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf", nullptr, nullptr}},
    {"Comfortaa",
        {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Light.ttf",
            "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
            "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf", nullptr, nullptr, nullptr, nullptr, nullptr}},
}};

// Indexed by the value of Design, so the table above must list its families in the order of that
// enum.
std::array<QString, 3> loadedNames;
bool allLoaded = false;

} // namespace

bool load()
{
    static std::once_flag once;
    // The first call must come after the application object exists, since Qt's font database needs
    // it. Fonts installed later are not noticed until the process restarts.
    std::call_once(once, [] {
        allLoaded = true;
        for (std::size_t i = 0; i < families.size(); ++i) {
            bool any = false;
            for (const char* file : families[i].files) {
                if (!file)
                    continue;
                const QString path = QString::fromLatin1(file);
                const int id = QFile::exists(path) ? QFontDatabase::addApplicationFont(path) : -1;
                if (id < 0) {
                    qCWarning(lcDesign) << "font file missing:" << path;
                    continue;
                }
                const QStringList names = QFontDatabase::applicationFontFamilies(id);
                // The name comes from the first file that loads and reports one. A single missing
                // weight therefore only logs a warning, and load returns false only when a family
                // has no usable file at all.
                if (!names.isEmpty() && !any) {
                    loadedNames[i] = names.constFirst();
                    any = true;
                }
            }
            if (!any)
                allLoaded = false;
        }
    });
    return allLoaded;
}

QString family(Design design)
{
    load();
    return loadedNames[std::size_t(design)];
}

void useForStandardWidgets()
{
    const QString name = family(Design::standard);
    if (name.isEmpty())
        return;
    QFont standard = QApplication::font();
    standard.setFamilies({name});
    // Without a class name this also drops the desktop theme's own menu and dialog fonts.
    QApplication::setFont(standard);
}

QFont font(double size, QFont::Weight weight, Design design)
{
    QFont result;
    const QString name = family(design);
    if (!name.isEmpty())
        result.setFamilies({name});
    // Qt refuses pixel sizes of 0 or less, hence the floor of 1: 0.3 rounds to 0 and becomes 1,
    // while 13.5 becomes 14.
    result.setPixelSize(std::max(1, int(std::lround(size))));
    result.setWeight(weight);
    result.setStyleStrategy(QFont::PreferAntialias);
    // Hinting would fit glyphs to the pixel grid of the whole size, which no longer matches once
    // FittedText scales the painter.
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

} // namespace vesk::Fonts
