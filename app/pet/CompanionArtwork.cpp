/*
 * Draws the built-in characters from letter grids and prepares the user's own artwork. sprite goes
 * through a grid cell by cell, lets applyPose move, recolour or drop the pixel, gives it a colour
 * and plots it, then adds the mouth and a trick's extras on top. The user's artwork takes another
 * path: thumbnail turns a file into small PNG data, decodeArtwork reads such data back,
 * groundedCustom trims a picture and stands it on a square, and customExpression paints a mouth
 * over it. The functions share no changing state, only the constant grids.
 */
#include "app/pet/CompanionArtwork.h"

#include "shared/VeskError.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace vesk::artwork {

namespace {

// Grids: s silver, w white, g grey, k dark, y yellow; a space is clear. Short grids stand on the
// bottom row, column 0 lands on image column 1.
const std::vector<QString> pipGrid{
    QStringLiteral("                          "),
    QStringLiteral("               ss    ss   "),
    QStringLiteral("               sss  sss   "),
    QStringLiteral("              sgyssssyss  "),
    QStringLiteral("              sgssssssss  "),
    QStringLiteral("   ss         ssskksskkss "),
    QStringLiteral("  sggs        ssskksskkss "),
    QStringLiteral("  sggs       ssssssswwsss "),
    QStringLiteral("   sgss     ssssssssssgs  "),
    QStringLiteral("    sggsssssssssggggggs   "),
    QStringLiteral("     sggssssssssssswwws   "),
    QStringLiteral("      sggssssssssssyys    "),
    QStringLiteral("       sggsssssssssss     "),
    QStringLiteral("        sggggggggggs      "),
    QStringLiteral("        ssgs    ssgs      "),
    QStringLiteral("        ssss    ssss      "),
};
// applyPose addresses cells by row and column, so a change to a grid must be matched there. Here
// the antenna is rows 0 to 2 in column 13, and row 7 holds the white cells that hello and bite
// darken at columns 15 to 17.
const std::vector<QString> relayGrid{
    QStringLiteral("             y            "),
    QStringLiteral("             k            "),
    QStringLiteral("             k            "),
    QStringLiteral("    gggggggggggggggggg    "),
    QStringLiteral("    gssssssssssssssssg    "),
    QStringLiteral("    gkgkgkgssssssssssg    "),
    QStringLiteral("    ggkgkgkssssssssssg    "),
    QStringLiteral("    gkgkgkgwwwswwwsssg    "),
    QStringLiteral("    ggkgkgkssssssssssg    "),
    QStringLiteral("    gkgkgkgssssssssssg    "),
    QStringLiteral("    ggkgkgkssssssssssg    "),
    QStringLiteral("    gssssssssssssssssg    "),
    QStringLiteral("    gssssssssssssyysg     "),
    QStringLiteral("    gggggggggggggggggg    "),
    QStringLiteral("      gg          gg      "),
    QStringLiteral("      kk          kk      "),
    QStringLiteral("     kkk          kkk     "),
};
// Rows 0 to 3 hold only the ears, all from column 17 on; hello shifts exactly those cells.
const std::vector<QString> cloverGrid{
    QStringLiteral("                 ss  ss"),
    QStringLiteral("                 sws sws"),
    QStringLiteral("                 sws sws"),
    QStringLiteral("                 sws sws"),
    QStringLiteral("                 sssssss"),
    QStringLiteral("                sssssssss"),
    QStringLiteral("               ssssskssss"),
    QStringLiteral("               ssssssssssg"),
    QStringLiteral("               sssssssss"),
    QStringLiteral("    ss        ssssssssss"),
    QStringLiteral("   swws  sssssssssssss"),
    QStringLiteral("   swwssssssssssssssg"),
    QStringLiteral("    ssssssssssssssssg"),
    QStringLiteral("     ssssssssssssgg"),
    QStringLiteral("      sgggggggsgg"),
    QStringLiteral("      ss   ss  ss"),
    QStringLiteral("     sss  sss sss"),
};
// The empty rows draw nothing but count towards the height: with 16 rows, row 5 lands on image row
// 17.
const std::vector<QString> atlasGrid{
    QStringLiteral(""),
    QStringLiteral(""),
    QStringLiteral(""),
    QStringLiteral(""),
    QStringLiteral(""),
    QStringLiteral("      gggggggg"),
    QStringLiteral("    ggysyysyygg"),
    QStringLiteral("   gysgsgsgsgyyg"),
    QStringLiteral("  gysgsysysysgsyg    sss"),
    QStringLiteral("  gsgsgsgsgsgsgsg   sssks"),
    QStringLiteral(" gysysysgsysysysyg  ssssss"),
    QStringLiteral(" gggggggggggggggggsssss"),
    QStringLiteral("  sss  sss  sss  ss"),
    QStringLiteral("  sss  sss  sss"),
    QStringLiteral("  sss  sss  sss"),
    QStringLiteral(" ssss ssss ssss"),
};
const std::vector<QString> orionGrid{
    QStringLiteral(""),
    QStringLiteral(""),
    QStringLiteral("      gg          gg"),
    QStringLiteral("      ssssssssssssss"),
    QStringLiteral("     ssssssssssssssss"),
    QStringLiteral("     sswwwwwsswwwwwss"),
    QStringLiteral("     sswwkwwsswwkwwss"),
    QStringLiteral("     sswwwwwyywwwwwss"),
    QStringLiteral("    gsgsgsssyyssssgsgs"),
    QStringLiteral("    sgsgsssssssssgsgsg"),
    QStringLiteral("    gsgsgswwwwwwssgsgs"),
    QStringLiteral("    sgsgsswgwwgwsgsgsg"),
    QStringLiteral("    gsgsgswwwwwwssgsgs"),
    QStringLiteral("    sgsgsswwgwwwsgsgsg"),
    QStringLiteral("      ssssssssssssss"),
    QStringLiteral("         yy    yy"),
    QStringLiteral("        yyy    yyy"),
};
// The two empty rows at the end keep the body off the image's bottom: the last drawn row, 14,
// lands on image row 25.
const std::vector<QString> finnGrid{
    QStringLiteral("                   w  w"),
    QStringLiteral("                    ww"),
    QStringLiteral("                    w"),
    QStringLiteral("                   ww"),
    QStringLiteral("            ssssssssssss"),
    QStringLiteral("          ssssssssssssssss"),
    QStringLiteral(" gg     ssssssssssssssssss"),
    QStringLiteral(" ggg   sssssssssssssssssss"),
    QStringLiteral("  gggsssssssssssssssssssss"),
    QStringLiteral("   ggssssssssssssssskkksss"),
    QStringLiteral("  ggggsssssssssssssssssss"),
    QStringLiteral(" ggg  ssswwwwwwwwwwwwwwss"),
    QStringLiteral(" gg    sswwwwwwwwwwwwwss"),
    QStringLiteral("        sswwwwwwwwwwss"),
    QStringLiteral("          sssssssss"),
    QStringLiteral(""),
    QStringLiteral(""),
};

// An unknown letter gives 0, fully transparent, which plot skips. Monochrome changes only y, from
// yellow to near white.
QRgb colour(QChar letter, bool monochrome)
{
    switch (letter.unicode()) {
    case 's':
        return qRgba(192, 196, 199, 255);
    case 'w':
        return qRgba(249, 249, 246, 255);
    case 'g':
        return qRgba(101, 106, 113, 255);
    case 'k':
        return qRgba(36, 38, 43, 255);
    case 'y':
        return monochrome ? qRgba(251, 251, 248, 255) : qRgba(255, 201, 60, 255);
    default:
        return 0;
    }
}

// One grid cell on its way to the image. It starts at its plain place, and applyPose may push it
// past an edge because plot checks the bounds.
struct Pixel {
    int x;   // image column
    int row; // image row
    QChar letter;
    bool drawn = true;
};

// Moves, recolours or drops one grid pixel for the pose. `r` and `i` are the grid row and column.
void applyPose(CompanionSkin skin, CompanionPose pose, int h, int r, int i, Pixel& p)
{
    const auto is = [skin](CompanionSkin s) { return skin == s; };
    const std::size_t n = grid(skin).size();
    switch (pose) {
    case CompanionPose::walk:
        // Step 1 draws the two lowest rows one column towards the middle: pip's left foot goes
        // from grid columns 8 to 11 to columns 9 to 12. Step 2 has no case here and looks like
        // step 0.
        if (h == 1 && r >= static_cast<int>(n) - 2)
            p.x += i < 14 ? 1 : -1;
        // finn's last two rows are empty, so its step comes from the left columns rising one row.
        if (h == 1 && is(CompanionSkin::finn) && i <= 6)
            p.row -= 1;
        break;
    case CompanionPose::rest:
        // The height above the bottom row shrinks to three quarters, rounded down: heights 0 to 5
        // become 0, 0, 1, 2, 3 and 3. Where two rows meet, the lower one wins because sprite plots
        // from the top down, so pip's row 6 disappears under row 7.
        p.row = 27 - (3 * (27 - p.row)) / 4;
        // Dark cells in odd rows turn silver. For pip that is the eyes' upper half in row 5; the
        // lower half is already covered, so the eyes are shut.
        if (r % 2 == 1 && p.letter == QLatin1Char('k'))
            p.letter = QLatin1Char('s');
        if (is(CompanionSkin::finn) && r <= 3)
            p.drawn = false;
        break;
    case CompanionPose::hello:
    case CompanionPose::bite:
        // Clears the upper half of pip's right eye and leaves row 6 dark, which makes a wink.
        if ((is(CompanionSkin::pip) || is(CompanionSkin::custom)) && r == 5 && i >= 20 && i <= 23)
            p.letter = QLatin1Char('s');
        if (is(CompanionSkin::relay) && r == 7 && i >= 15 && i <= 17)
            p.letter = QLatin1Char('k');
        // Across the whole right eye, row 6 turns white and row 7 dark, leaving a closed line.
        if (is(CompanionSkin::orion) && i >= 14 && i <= 18 && (r == 6 || r == 7))
            p.letter = QLatin1Char(r == 6 ? 'w' : 'k');
        if (is(CompanionSkin::finn)) {
            if (r == 9 && i >= 19 && i <= 21)
                p.letter = QLatin1Char('s');
            if (r <= 3)
                p.x += 1;
        }
        if (is(CompanionSkin::clover) && r <= 3 && i >= 17)
            p.x += 1;
        if (is(CompanionSkin::atlas) && i >= 19)
            p.row -= 1;
        break;
    case CompanionPose::trick:
        // Each shift below is a multiple of h, so step 0 keeps the plain grid. The exception is
        // finn, whose rows 0 to 3 are dropped at every step to make room for the bubbles.
        switch (skin) {
        case CompanionSkin::pip:
        case CompanionSkin::custom:
            if (r <= 11 && i <= 8) {
                // Higher cells go further, so the part leans over: at step 2, row 5 moves 2 * (7 /
                // 2) = 6 columns and row 11 none, while both rise two rows.
                p.x += h * ((12 - r) / 2);
                p.row -= h;
            }
            break;
        case CompanionSkin::relay:
            if ((r == 12 || r == 13) && i >= 18) {
                p.x += h;
                p.row -= 2 * h;
            }
            if (h == 2 && r <= 2)
                p.letter = QLatin1Char('w');
            break;
        case CompanionSkin::clover:
            p.row -= 2 * h;
            // Integer division bends the ears gradually: at step 2, rows 0 to 4 move 3, 2, 2, 1
            // and 0 columns.
            if (r <= 4)
                p.x += ((5 - r) * h) / 3;
            break;
        case CompanionSkin::atlas:
            // The upper rows sink by h while the legs stay. sprite plots the legs later, so they
            // cover what sinks onto them.
            if (r <= 11)
                p.row += h;
            if (i >= 18)
                p.x -= 2 * h;
            break;
        case CompanionSkin::orion:
            if (r >= 8 && r <= 13 && (i <= 9 || i >= 16)) {
                p.x += i <= 9 ? -2 * h : 2 * h;
                p.row -= h;
            }
            break;
        case CompanionSkin::finn:
            if (r <= 3)
                p.drawn = false;
            if (i <= 6)
                p.row -= h;
            break;
        }
        break;
    }
}

// Callers compute places freely, so those outside the image are dropped here. A transparent colour
// is skipped too, and so never erases an earlier pixel.
void plot(QImage& image, int x, int row, QRgb rgba)
{
    if (x >= 0 && x < 28 && row >= 0 && row < 28 && rgba)
        image.setPixel(x, row, rgba);
}

QRgb grey(double level)
{
    // Rounds to the nearest level: 0.97 becomes 247.
    const int v = static_cast<int>(std::lround(level * 255));
    return qRgba(v, v, v, 255);
}

} // namespace

// The reference is to a constant that lives as long as the program. A value outside the
// enumeration also gets pip's grid.
const std::vector<QString>& grid(CompanionSkin skin)
{
    switch (skin) {
    case CompanionSkin::relay:
        return relayGrid;
    case CompanionSkin::clover:
        return cloverGrid;
    case CompanionSkin::atlas:
        return atlasGrid;
    case CompanionSkin::orion:
        return orionGrid;
    case CompanionSkin::finn:
        return finnGrid;
    case CompanionSkin::pip:
    case CompanionSkin::custom:
        break;
    }
    return pipGrid;
}

// Later plots replace earlier ones, so the order matters: the grid from top to bottom, then the
// mouth, then the extras of a trick.
QImage sprite(CompanionSkin skin, int step, CompanionPose pose, bool monochrome)
{
    QImage image(28, 28, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    const auto& rows = grid(skin);
    const int n = static_cast<int>(rows.size());
    const int h = std::clamp(step, 0, 2);
    for (int r = 0; r < n; ++r) {
        for (int i = 0; i < rows[static_cast<std::size_t>(r)].size(); ++i) {
            // Of pip's 16 rows, row 0 starts on image row 12 and row 15 on image row 27.
            Pixel p{i + 1, r + 28 - n, rows[static_cast<std::size_t>(r)][i]};
            // A clear cell stays clear whatever the pose recolours.
            if (p.letter == QLatin1Char(' '))
                continue;
            applyPose(skin, pose, h, r, i, p);
            if (p.drawn)
                plot(image, p.x, p.row, colour(p.letter, monochrome));
        }
    }
    // The mouth comes as fractions of the square with y up, so y is flipped: 0.5 and 0.5 would
    // give column 14 and row 13.
    const Point mouth = skin::mouth(skin);
    const int mx = static_cast<int>(std::floor(mouth.x * 28));
    const int m = 27 - static_cast<int>(std::floor(mouth.y * 28));
    const QRgb dark = colour(QLatin1Char('k'), monochrome);
    if (pose == CompanionPose::hello) {
        // Four pixels in a line and a fifth one row higher at the right end make the smile.
        for (int x = mx - 2; x <= mx + 1; ++x)
            plot(image, x, m, dark);
        plot(image, mx + 2, m - 1, dark);
    } else if (pose == CompanionPose::bite) {
        // The open mouth is four by three pixels, with a single y pixel in its lowest row.
        for (int row = m - 1; row <= m + 1; ++row)
            for (int x = mx - 2; x <= mx + 1; ++x)
                plot(image, x, row, dark);
        plot(image, mx, m + 1, colour(QLatin1Char('y'), monochrome));
    }
    if (pose == CompanionPose::trick && h >= 1) {
        // Places the bubbles from the grid's top row and raises them two rows a step: with finn's
        // 17 rows this is 9 in step 1 and 7 in step 2.
        const int lift = 28 - n - 2 * h;
        if (skin == CompanionSkin::finn) {
            // Two rings of four pixels, around column 13, row 1 and column 19, row 3. These are
            // image columns, without the shift by one that grid cells get.
            constexpr std::array<std::pair<int, int>, 8> bubbles{
                {{12, 1}, {13, 0}, {14, 1}, {13, 2}, {18, 3}, {19, 2}, {20, 3}, {19, 4}}};
            for (const auto& [x, r] : bubbles)
                plot(image, x, r + lift, colour(QLatin1Char('w'), monochrome));
        } else if (skin == CompanionSkin::relay) {
            // Bars three pixels high on both sides of the antenna at image column 14: columns 10
            // and 18 in step 1, 9 and 19 in step 2.
            for (int r = 0; r < 3; ++r) {
                plot(image, 14 - (h + 3), r + 28 - n, colour(QLatin1Char('y'), monochrome));
                plot(image, 14 + (h + 3), r + 28 - n, colour(QLatin1Char('y'), monochrome));
            }
        }
    }
    return image;
}

// Expects square art, such as groundedCustom returns: only the width is read, and the picture is
// stretched to fill a square.
QImage customExpression(const QImage& art, bool bite, bool monochrome)
{
    // Gives each of the 28 units at least two pixels, so small art is enlarged before the mouth is
    // painted. Wider art keeps its width.
    const int side = std::max(art.width(), 56);
    QImage out(side, side, QImage::Format_RGBA8888);
    if (out.isNull())
        return art;
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const double unit = side / 28.0;
    painter.drawImage(QRectF(0, 0, side, side), art);
    // Grid units with y up from the bottom edge.
    const auto fill = [&](double x, double y, double w, double h, QRgb c) {
        painter.fillRect(QRectF(x * unit, (28 - y - h) * unit, w * unit, h * unit), QColor::fromRgba(c));
    };
    // With a side of 56 a unit is 2 pixels, so this light strip covers 8 by 2 pixels starting at
    // 34, 26.
    fill(17, 14, 4, 1, grey(0.97));
    if (bite) {
        fill(17, 10, 5, 4, grey(0.1));
        fill(18, 10, 3, 1, monochrome ? qRgba(255, 255, 255, 255) : qRgba(255, 201, 61, 255));
    } else {
        fill(17, 11, 5, 1, grey(0.1));
        fill(22, 12, 1, 1, grey(0.1));
    }
    return out;
}

std::optional<QImage> groundedCustom(const QImage& image)
{
    if (image.isNull() || image.width() > 128 || image.height() > 128)
        return std::nullopt;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    // The box starts inside out, so the first visible pixel sets all four edges, and a right edge
    // still at -1 means that none was found.
    int left = rgba.width(), top = rgba.height(), right = -1, bottom = -1;
    for (int y = 0; y < rgba.height(); ++y) {
        for (int x = 0; x < rgba.width(); ++x) {
            // Fainter pixels do not widen the box, but those that lie inside it are kept.
            if (qAlpha(rgba.pixel(x, y)) >= 16) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return std::nullopt;
    // Both edges are inclusive, hence the + 1: left 3 and right 7 give a width of 5.
    const QImage crop = rgba.copy(left, top, right - left + 1, bottom - top + 1);
    const int side = std::max(crop.width(), crop.height());
    QImage square(side, side, QImage::Format_RGBA8888);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    // Copies colour and alpha as they are instead of blending them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Centred across and set on the bottom: a crop of 60 by 40 goes to 0, 20 in a square of 60.
    painter.drawImage(QPoint((side - crop.width()) / 2, side - crop.height()), crop);
    painter.end();
    return square;
}

// The checks run from cheap to costly: the kind of file, the stated size, then the full decode.
// Each failure throws the same refusal.
QByteArray thumbnail(const QString& path)
{
    constexpr int largestSource = 4096;
    // A FIFO or device would block the read; only regular files are opened.
    const QFileInfo info(path);
    if (!info.isFile())
        throw VeskError(refusal);
    QImageReader reader(path, "png");
    // With content detection on, the reader would ignore the format it was given.
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    // Asked for before the pixels are read, so an oversized picture is refused without being
    // decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > largestSource || size.height() > largestSource)
        throw VeskError(refusal);
    QImage image = reader.read();
    if (image.isNull())
        throw VeskError(refusal);
    // 300 by 200 becomes 128 by 85, and smaller pictures are not enlarged. The fast mode picks
    // nearest pixels, which keeps edges hard.
    if (std::max(image.width(), image.height()) > 128)
        image = image.scaled(128, 128, Qt::KeepAspectRatio, Qt::FastTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw VeskError(refusal);
    return png;
}

// Returns none where thumbnail would throw, so a caller can carry on when stored data is bad. The
// size is tested before the pixels are decoded.
std::optional<QImage> decodeArtwork(const QByteArray& png)
{
    QBuffer buffer;
    // The data has to be set before the buffer is opened; an open QBuffer does not accept it.
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 128 || size.height() > 128)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace vesk::artwork
