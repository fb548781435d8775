/*
 * Checks the pet's pictures from the single pixel up to whole frame sets: character sprites, the
 * accessories laid over them, a user's own PNG, and the frames built from these. Sprites are 28 by
 * 28 and a character grid of n rows sits against the bottom edge, so grid row 0 lands on image row
 * 28 - n, a sum that recurs in the expected positions. A user's picture passes through thumbnail,
 * decodeArtwork and groundedCustom in that order. Files go into the test environment's home
 * folder, and the last test also saves enlarged sheets that can be looked at.
 */
#include "app/pet/CompanionArtwork.h"
#include "app/pet/CompanionFrames.h"
#include "app/pet/PetWearables.h"
#include "shared/Json.h"
#include "shared/VeskError.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vesk;

namespace {

const QRgb clear = 0;
const QRgb dark = qRgba(36, 38, 43, 255);
const QRgb yellow = qRgba(255, 201, 60, 255);

// Grows the box by one 1 by 1 rectangle for each pixel that is not fully transparent. Uniting with
// a null QRect gives the other rectangle, so the empty start value adds nothing, and a fully
// transparent image returns an invalid box. QRect's bottom() is inclusive: on a 28 pixel high
// image the last row is 27.
QRect opaqueBounds(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The path comes back even when saving fails. The EXPECT has then already marked the test as
// failed, and ASSERT is no choice here because it can only be used in functions that return void.
QString writePng(const QString& name, const QImage& image)
{
    const QString path = test::TestEnvironment::current().home() + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

QImage blank(int w, int h)
{
    // A new QImage has uninitialised pixels, so without the fill the transparency checks would
    // read random values.
    QImage image(w, h, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

TEST(Sprite, PipGridLandsOnTheBottomRowFromColumnOne)
{
    const QImage walk = artwork::sprite(CompanionSkin::pip, 0, CompanionPose::walk, false);
    ASSERT_EQ(walk.size(), QSize(28, 28));
    const auto& rows = artwork::grid(CompanionSkin::pip);
    ASSERT_EQ(rows.size(), 16u);
    // The 16 by 26 grid goes to image column i + 1 and row r + 12, as 28 - 16 = 12. A space in the
    // grid must stay short of full opacity and any other letter must be fully opaque, so a shift
    // by one pixel in either direction shows up here.
    for (int r = 0; r < 16; ++r)
        for (int i = 0; i < 26; ++i)
            EXPECT_EQ(qAlpha(walk.pixel(i + 1, r + 12)) == 255, rows[std::size_t(r)][i] != QLatin1Char(' '))
                << r << "," << i;
    EXPECT_EQ(opaqueBounds(walk).bottom(), 27);
    EXPECT_EQ(opaqueBounds(walk).left(), 3); // the tail's tip, grid column 2
    // Both colour checks use the same offsets: (16 + 1, 3 + 12) is pixel (17, 15), and the eye at
    // (18, 17) is grid column 17, row 5.
    EXPECT_EQ(walk.pixel(17, 15), yellow);   // grid row 3, column 16: an ear's inside
    EXPECT_EQ(walk.pixel(18, 17), dark);     // an eye
}

TEST(Sprite, WalkStepOneMovesOnlyTheFeetInwards)
{
    const QImage step0 = artwork::sprite(CompanionSkin::pip, 0, CompanionPose::walk, false);
    const QImage step1 = artwork::sprite(CompanionSkin::pip, 1, CompanionPose::walk, false);
    // Rows 0 to 25 must match exactly; the feet are looked at only in row 27 below.
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 28; ++x)
            EXPECT_EQ(step0.pixel(x, y), step1.pixel(x, y)) << x << "," << y;
    // Grid row 15 "        ssss    ssss": the back foot (columns 8-11) one to the right, the front
    // foot (16-19) one to the left.
    EXPECT_EQ(qAlpha(step0.pixel(9, 27)), 255);
    // With the one-column offset the back foot covers x 9 to 12 on step 0 and 10 to 13 on step 1,
    // so 9 empties and 13 fills. The front foot goes from 17 to 20 to 16 to 19, so 20 empties and
    // 16 fills.
    EXPECT_EQ(qAlpha(step1.pixel(9, 27)), 0);
    EXPECT_EQ(qAlpha(step1.pixel(13, 27)), 255);
    EXPECT_EQ(qAlpha(step0.pixel(20, 27)), 255);
    EXPECT_EQ(qAlpha(step1.pixel(20, 27)), 0);
    EXPECT_EQ(qAlpha(step1.pixel(16, 27)), 255);
}

TEST(Sprite, MonochromeChangesOnlyTheYellow)
{
    // Compares the coloured and the monochrome sprite pixel by pixel. A difference is allowed only
    // where the coloured one is yellow, and must then be the near-white; outlines and transparency
    // have to stay as they are.
    for (const auto skin : allSkins) {
        for (const auto pose : {CompanionPose::walk, CompanionPose::trick, CompanionPose::bite}) {
            const QImage colour = artwork::sprite(skin, 1, pose, false);
            const QImage mono = artwork::sprite(skin, 1, pose, true);
            int changed = 0;
            for (int y = 0; y < 28; ++y) {
                for (int x = 0; x < 28; ++x) {
                    if (colour.pixel(x, y) == mono.pixel(x, y))
                        continue;
                    ++changed;
                    EXPECT_EQ(colour.pixel(x, y), yellow);
                    EXPECT_EQ(mono.pixel(x, y), qRgba(251, 251, 248, 255));
                }
            }
            // Only the bite must show a change. For the other poses a sprite with no yellow in it
            // would pass too.
            if (pose == CompanionPose::bite) {
                EXPECT_GT(changed, 0) << rawValue(skin); // the bite's tongue at least
            }
        }
    }
}

TEST(Sprite, FinnRestsWithoutSpoutAtThreeQuartersHeight)
{
    const QRect standing = opaqueBounds(artwork::sprite(CompanionSkin::finn, 0, CompanionPose::walk, false));
    const QRect resting = opaqueBounds(artwork::sprite(CompanionSkin::finn, 0, CompanionPose::rest, false));
    const auto& rows = artwork::grid(CompanionSkin::finn);
    const int n = int(rows.size());
    // The body without the spout rows, squashed towards the bottom row.
    const int bodyTop = 4 + 28 - n, ground = standing.bottom();
    // Resting keeps three quarters of each row's distance from row 27, rounded down by the integer
    // division. A body top on row 12, for example, would be 15 rows up, 3 * 15 / 4 = 11, and so
    // land on row 16. The standing sprite's lowest row goes through the same sum, which is why it
    // is measured and not assumed to be 27.
    EXPECT_EQ(resting.bottom(), 27 - (3 * (27 - ground)) / 4);
    EXPECT_EQ(resting.top(), 27 - (3 * (27 - bodyTop)) / 4);
    EXPECT_LT(resting.height(), standing.height());
    const QImage hello = artwork::sprite(CompanionSkin::finn, 0, CompanionPose::hello, false);
    EXPECT_NE(hello, artwork::sprite(CompanionSkin::finn, 0, CompanionPose::walk, false));
}

TEST(Sprite, TrickExtras)
{
    // Finn blows bubbles and relay sends waves from the first trick step on.
    const QImage finn0 = artwork::sprite(CompanionSkin::finn, 0, CompanionPose::trick, false);
    const QImage finn1 = artwork::sprite(CompanionSkin::finn, 1, CompanionPose::trick, false);
    const int n = int(artwork::grid(CompanionSkin::finn).size());
    // 28 - n is the grid's top row, so this bubble floats two rows above the character. The same
    // pixel is still empty on step 0.
    EXPECT_EQ(finn1.pixel(13, 0 + 28 - n - 2), qRgba(249, 249, 246, 255));
    EXPECT_EQ(qAlpha(finn0.pixel(13, 0 + 28 - n - 2)), 0);
    const QImage relay2 = artwork::sprite(CompanionSkin::relay, 2, CompanionPose::trick, false);
    const int rn = int(artwork::grid(CompanionSkin::relay).size());
    // The waves lie five columns to either side of the antenna's column 14, the left one checked
    // on the grid's top row and the right one two rows lower.
    EXPECT_EQ(relay2.pixel(14 - 5, 28 - rn), yellow);
    EXPECT_EQ(relay2.pixel(14 + 5, 28 - rn + 2), yellow);
    // On step 2 relay's antenna lights up white.
    EXPECT_EQ(relay2.pixel(14, 28 - rn + 1), qRgba(249, 249, 246, 255));
}

TEST(Wearables, DrawnAroundTheHeadBox)
{
    // The accessories take their place from this box: x 20 to 26 and y 3 to 7, counted upwards.
    // Its middle column is 23, where the headphone band is centred, and the band starts at y 8,
    // just above the box. A blank frame leaves only the accessory's own pixels to check.
    const GridBox atlasHead{20, 3, 7, 5};
    const QImage frame = blank(28, 28);
    // Grid unit (x, y) with y up is image pixel (x, 27 - y).
    const auto at = [](const QImage& image, int x, int y) { return image.pixel(x, 27 - y); };

    const QImage phones = wearables::apply(PetWearable::headphones, frame, atlasHead, 4, false);
    for (int x = 22; x <= 24; ++x)
        EXPECT_EQ(at(phones, x, 8), dark) << x;              // the band, 3 by 2 from (22, 8)
    EXPECT_EQ(at(phones, 23, 9), qRgba(192, 196, 199, 255)); // its light line
    EXPECT_EQ(at(phones, 21, 10), clear);
    // The cups (3 by 5 from y 4, at x 20 and 25) cover the sides; each has a mid line and an accent.
    for (int y = 4; y <= 8; ++y) {
        EXPECT_EQ(at(phones, 22, y), dark) << y;
        EXPECT_EQ(at(phones, 27, y), dark) << y;
    }
    EXPECT_EQ(at(phones, 21, 5), qRgba(101, 106, 113, 255));
    EXPECT_EQ(at(phones, 21, 6), yellow);
    EXPECT_EQ(at(phones, 26, 6), yellow);
    // The left cup covers x 20 to 22 and y 4 to 8, so the pixels just below it and just left of it
    // have to stay untouched.
    EXPECT_EQ(at(phones, 20, 3), clear);
    EXPECT_EQ(at(phones, 19, 6), clear);

    const QImage scarf = wearables::apply(PetWearable::scarf, frame, atlasHead, 4, false);
    EXPECT_EQ(at(scarf, 24, 3), yellow); // tail raised from y 1 to 3, its fringe on the bottom row
    EXPECT_EQ(at(scarf, 24, 2), clear);
    EXPECT_EQ(at(scarf, 21, 4), dark);

    // No accessory must give back an identical picture. This call passes the character in place of
    // a head box.
    EXPECT_EQ(wearables::apply(PetWearable::none, frame, CompanionSkin::atlas, false), frame);
    const QImage collarMono = wearables::apply(PetWearable::collar, frame, atlasHead, 4, true);
    EXPECT_EQ(at(collarMono, 24, 3), qRgba(249, 249, 246, 255));
}

TEST(Artwork, ImportThumbnailAndGrounding)
{
    QImage wide = blank(1000, 500);
    wide.fill(QColor(10, 200, 10));
    // The longer side is brought down to 128 and the shape kept: 1000 by 500 becomes 128 by 64.
    // Grounding then puts it on the bottom of a 128 by 128 square, so the picture fills rows 64 to
    // 127 and row 10 is empty.
    const QByteArray png = artwork::thumbnail(writePng(QStringLiteral("wide.png"), wide));
    const auto thumb = artwork::decodeArtwork(png);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->size(), QSize(128, 64));
    const auto grounded = artwork::groundedCustom(*thumb);
    ASSERT_TRUE(grounded);
    EXPECT_EQ(grounded->size(), QSize(128, 128));
    EXPECT_EQ(qAlpha(grounded->pixel(5, 127)), 255);
    EXPECT_EQ(qAlpha(grounded->pixel(5, 10)), 0);

    // One visible pixel in a 10 by 10 picture ends as a 1 by 1 image: small pictures are not
    // enlarged, and the transparent margin is cut away.
    QImage dot = blank(10, 10);
    dot.setPixel(6, 3, qRgba(200, 0, 0, 255));
    const auto one = artwork::groundedCustom(*artwork::decodeArtwork(artwork::thumbnail(writePng("dot.png", dot))));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->size(), QSize(1, 1));

    QImage faint = blank(10, 10);
    // Alpha 15 of 255 on every pixel counts as nothing visible, so the file decodes but grounding
    // returns no picture.
    faint.fill(qRgba(0, 0, 0, 15));
    EXPECT_FALSE(artwork::groundedCustom(*artwork::decodeArtwork(artwork::thumbnail(writePng("faint.png", faint)))));
    EXPECT_FALSE(artwork::groundedCustom(blank(129, 10)));
}

TEST(Artwork, RefusesWhatIsNotARegularPng)
{
    const QString home = test::TestEnvironment::current().home();
    const QString fifo = home + QStringLiteral("/pipe.png");
    // A plain blocking open of a pipe for reading waits until something opens it for writing.
    // Nothing here does, so thumbnail has to turn the pipe down without waiting or the test would
    // hang.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    QImage jpeg = blank(20, 20);
    jpeg.fill(Qt::red);
    const QString jpegPath = home + QStringLiteral("/photo.png");
    // JPEG data under a .png name, so a check of the file's ending alone would let it through.
    ASSERT_TRUE(jpeg.save(jpegPath, "JPG"));
    QFile truncated(home + QStringLiteral("/cut.png"));
    const QString whole = writePng("whole.png", jpeg);
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    // A PNG begins with an 8 byte signature and a 25 byte header chunk. Forty bytes therefore
    // still look like a PNG with a valid size, but hold no complete picture data.
    truncated.write(source.readAll().left(40));
    // Closing flushes the buffered bytes; before that the file on disk might still be empty.
    truncated.close();
    const QString huge = writePng("huge.png", blank(4097, 2));

    for (const QString& path :
        {fifo, jpegPath, truncated.fileName(), huge, home + QStringLiteral("/missing.png"), home}) {
        // Each path must throw the same VeskError text, including the missing file and the home
        // folder itself. A call that returns normally is recorded as a failure, and the loop goes
        // on to the next path.
        try {
            artwork::thumbnail(path);
            ADD_FAILURE() << path.toStdString();
        } catch (const VeskError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Choose a PNG with a visible character.")) << path.toStdString();
        }
    }
    // Bytes that cannot be decoded give an empty result here, not an exception as thumbnail does.
    EXPECT_FALSE(artwork::decodeArtwork(QByteArray("not a picture")));
}

TEST(Frames, SetsPerCharacter)
{
    const auto pip = CompanionFrames::make(CompanionSkin::pip, std::nullopt, false, PetWearable::scarf);
    ASSERT_EQ(pip.walk.size(), 2u);
    ASSERT_EQ(pip.trick.size(), 6u);
    // The trick opens on the first walking picture and shows one picture in two places, so its six
    // entries are not six different drawings.
    EXPECT_EQ(pip.trick.front(), pip.walk[0]);
    EXPECT_EQ(pip.trick[2], pip.trick[3]);
    EXPECT_FALSE(pip.custom);
    EXPECT_NE(pip.walk[0], artwork::sprite(CompanionSkin::pip, 0, CompanionPose::walk, false)); // wears the scarf
    // The focus picture wears headphones in place of the chosen scarf: it equals headphones on the
    // bare sprite, not on the scarfed one.
    EXPECT_EQ(pip.focus,
        wearables::apply(PetWearable::headphones, artwork::sprite(CompanionSkin::pip, 0, CompanionPose::walk, false),
            CompanionSkin::pip, false));

    QImage art = blank(40, 40);
    art.fill(QColor(30, 90, 200));
    const auto mine = CompanionFrames::make(CompanionSkin::custom, art, false, PetWearable::none);
    EXPECT_TRUE(mine.custom);
    // A custom character has a single trick picture, so code that picks a trick step must not
    // assume six.
    ASSERT_EQ(mine.trick.size(), 1u);
    EXPECT_EQ(mine.walk[0], art);
    EXPECT_EQ(mine.hello.size(), QSize(56, 56));
    EXPECT_NE(mine.hello, mine.bite);
}

TEST(Frames, RenderEveryCharacterPoseAndAccessory)
{
    constexpr int zoom = 8;
    for (const auto skin : allSkins) {
        std::optional<QImage> custom;
        if (skin == CompanionSkin::custom) {
            QImage art = blank(48, 48);
            QPainter p(&art);
            p.setBrush(QColor(90, 140, 220));
            p.setPen(Qt::NoPen);
            p.drawEllipse(4, 8, 40, 40);
            // The painter has to let go of the image before groundedCustom reads it.
            p.end();
            custom = artwork::groundedCustom(art);
        }
        for (const auto wearable : allWearables) {
            const auto frames = CompanionFrames::make(skin, custom, false, wearable);
            std::vector<QImage> row = frames.walk;
            // The two trick steps; the custom character's trick is its one picture.
            const std::size_t tricks = std::min<std::size_t>(frames.trick.size(), 3);
            // Entry 0 is skipped when there are several trick pictures, which leaves entries 1 and
            // 2. With a single picture the range is 0 to 1, so that one is kept.
            row.insert(row.end(), frames.trick.begin() + (tricks > 1 ? 1 : 0), frames.trick.begin() + tricks);
            for (const QImage& one : {frames.rest, frames.hello, frames.bite, frames.focus})
                row.push_back(one);
            // One cell of 224 by 224 for each frame. Pip has two walk, two trick and four single
            // frames, which makes the sheet 8 * 224 = 1792 wide.
            QImage sheet(int(row.size()) * 28 * zoom, 28 * zoom, QImage::Format_ARGB32);
            sheet.fill(QColor(70, 90, 110));
            QPainter painter(&sheet);
            // Without smoothing each sprite pixel stays a sharp 8 by 8 block. Larger custom frames
            // are scaled into the same cell.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            for (std::size_t i = 0; i < row.size(); ++i)
                painter.drawImage(QRect(int(i) * 28 * zoom, 0, 28 * zoom, 28 * zoom), row[i]);
            painter.end();
            // Something visible stands on every frame.
            for (const QImage& one : row)
                EXPECT_TRUE(opaqueBounds(one).isValid()) << rawValue(skin);
            EXPECT_TRUE(
                sheet.save(test::renderPath(QStringLiteral("pet-%1-%2").arg(rawText(skin), rawText(wearable)))));
        }
    }
}
