// The gallery's sleeve artwork: drawn once, a 384-point square of curves the right way up, and
// absent from the gallery entry when it cannot be made.
#include "widget/GallerySleeve.h"
#include "widget/VeskEntry.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

const QColor ground = QColor::fromRgbF(0.075f, 0.088f, 0.12f);

int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

TEST(GallerySleeve, DrawsOnceASquareOfCurvesTheRightWayUp)
{
    const auto& first = GallerySleeve::artwork();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(&GallerySleeve::artwork(), &first);
    EXPECT_EQ(*GallerySleeve::artwork(), *first);
    EXPECT_TRUE(first->startsWith("\xFF\xD8")); // a JPEG file

    const QImage image = QImage::fromData(*first);
    ASSERT_EQ(image.size(), QSize(384, 384));
    // The bottom-left corner is plain ground, within what JPEG changes.
    EXPECT_LT(distance(image.pixelColor(0, 383), ground), 15) << image.pixelColor(0, 383).name().toStdString();

    // Along the left edge the first (pale blue) curves run low and the last (yellow) ones high: a
    // drawing left in the painter's top-down space would have them the other way round.
    // The mean colour of the curves' pixels in each half of the left edge.
    double lower[3] = {}, upper[3] = {};
    for (int y = 0; y < 384; ++y) {
        const QColor c = image.pixelColor(2, y);
        if (distance(c, ground) < 120)
            continue;
        double* half = y >= 192 ? lower : upper;
        half[0] += c.red();
        half[2] += c.blue();
    }
    EXPECT_GT(lower[2], lower[0]);       // pale blue below
    EXPECT_GT(upper[0], upper[2] * 1.3); // yellow above
    // The curves cover the middle of the square.
    EXPECT_GT(distance(image.pixelColor(192, 192), ground), 60);
}

TEST(GallerySleeve, AFailingWriterGivesNoneAndTheGalleryCarriesNone)
{
    EXPECT_EQ(GallerySleeve::draw("no-such-format"), std::nullopt);

    const std::optional<QByteArray> none;
    int asked = 0;
    const auto failing = [&]() -> const std::optional<QByteArray>& {
        ++asked;
        return none;
    };
    const Date now = Date::fromReference(757'000'000);
    EXPECT_EQ(VeskEntry::gallery(Module::music, VeskEntry::instruments(), now, failing).musicArtwork(), std::nullopt);
    EXPECT_EQ(asked, 1);
    // Other widgets' samples never draw it.
    VeskEntry::gallery(Module::audio, VeskEntry::instruments(), now, failing);
    VeskEntry::gallery(std::nullopt, VeskEntry::instruments(), now, failing);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(
        VeskEntry::gallery(Module::music, VeskEntry::instruments(), now).musicArtwork(), GallerySleeve::artwork());
}
