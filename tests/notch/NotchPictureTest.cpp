// The backdrop picture: scaled and blurred into a JPEG, refused when it does not decode or is too
// large, and chosen through the controller off the main thread; the blur keeps its sigma.
#include "app/notch/NotchPicture.h"

#include "tests/notch/PanelFixture.h"

#include <QFile>
#include <QSignalSpy>

#include <vector>

using namespace vesk;

namespace {

// A photo-like fixture: a gradient with a hard edge, so the blur has something to soften.
QString photo(const QString& name, int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? qRgb(255 * y / height, 40, 90) : qRgb(250, 250, 250));
    const QString path =
        test::TestEnvironment::current().makeFolder(QStringLiteral("photos")) + QLatin1Char('/') + name;
    image.save(path, format);
    return path;
}

QString fileWith(const QString& name, const QByteArray& bytes)
{
    const QString path =
        test::TestEnvironment::current().makeFolder(QStringLiteral("photos")) + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

TEST(NotchPictureStore, PhotosBecomeBlurredJpegsAtMost1800Wide)
{
    EXPECT_EQ(NotchPicture::sigma(900), 10);
    EXPECT_EQ(NotchPicture::sigma(1800), 20);
    EXPECT_EQ(NotchPicture::sigma(400), 8);
    struct Case {
        int width, height;
        const char* format;
        QSize stored;
    } cases[] = {
        {3600, 2400, "JPG", {1800, 1200}},
        {900, 3000, "PNG", {900, 3000}},
        {400, 300, "PNG", {400, 300}},
    };
    const QString destination =
        test::TestEnvironment::current().dataHome() + QStringLiteral("/Tallowmere/notch-picture.jpg");
    for (const Case& c : cases) {
        const QString source = photo(QStringLiteral("p%1.%2").arg(c.width).arg(QString::fromLatin1(c.format).toLower()),
            c.width, c.height, c.format);
        const NotchPicture::Result result = NotchPicture::store(source, destination);
        ASSERT_TRUE(result.image) << result.notice.toStdString();
        EXPECT_EQ(result.image->size(), c.stored);
        EXPECT_TRUE(contents(destination).startsWith("\xFF\xD8\xFF")) << "a JPEG";
        // The hard edge in the middle is blurred: the pixel beside it is a mix of both sides.
        const QRgb beside = result.image->pixel(c.stored.width() / 2 - 2, c.stored.height() / 2);
        EXPECT_GT(qGreen(beside), 60);
        EXPECT_LT(qGreen(beside), 240);
    }
    EXPECT_FALSE(QFile::exists(destination + QStringLiteral(".partial")));
}

// A black-and-white step blurred with sigma σ climbs from a quarter to three quarters of the way
// over 1.349 σ, the Gaussian's interquartile range; a mask cut off near its peak makes it steeper.
TEST(NotchPictureStore, TheBlurOfAStepIsAsWideAsItsSigma)
{
    const QString destination =
        test::TestEnvironment::current().dataHome() + QStringLiteral("/Tallowmere/notch-picture.jpg");
    for (const int width : {400, 900, 1800}) {
        QImage step(width, 64, QImage::Format_RGB32);
        for (int y = 0; y < step.height(); ++y)
            for (int x = 0; x < width; ++x)
                step.setPixel(x, y, x < width / 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        const QString source = test::TestEnvironment::current().makeFolder(QStringLiteral("photos"))
            + QStringLiteral("/step%1.png").arg(width);
        ASSERT_TRUE(step.save(source, "PNG"));
        const NotchPicture::Result result = NotchPicture::store(source, destination);
        ASSERT_TRUE(result.image) << result.notice.toStdString();

        // Each column's mean over the middle rows, which evens out the JPEG's blocks.
        std::vector<double> level(width);
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int y = 16; y < 48; ++y)
                sum += qGreen(result.image->pixel(x, y));
            level[x] = sum / 32;
        }
        const auto crossing = [&](double value) {
            for (int x = 1; x < width; ++x)
                if (level[x - 1] < value && level[x] >= value)
                    return x - 1 + (value - level[x - 1]) / (level[x] - level[x - 1]);
            return -1.0;
        };
        const double rise = crossing(255 * 0.75) - crossing(255 * 0.25);
        EXPECT_NEAR(rise / (1.349 * NotchPicture::sigma(width)), 1.0, 0.02) << width << " pixels wide";
    }
}

TEST(NotchPictureStore, ABrokenOrHugePictureLeavesTheStoredOneAlone)
{
    const QString destination =
        test::TestEnvironment::current().dataHome() + QStringLiteral("/Tallowmere/notch-picture.jpg");
    ASSERT_TRUE(NotchPicture::store(photo(QStringLiteral("old.png"), 200, 100, "PNG"), destination).image);
    const QByteArray before = contents(destination);

    QByteArray truncated = contents(photo(QStringLiteral("cut.jpg"), 800, 600, "JPG"));
    truncated.truncate(truncated.size() / 3);
    struct Case {
        QString source;
        QString notice;
    } cases[] = {
        {fileWith(QStringLiteral("noise.jpg"), QByteArray(4096, 'x')),
            QStringLiteral("This picture could not be read.")},
        {fileWith(QStringLiteral("cut.jpg"), truncated), QStringLiteral("This picture could not be read.")},
        // 20,000 by 20,000 in the header: refused before any pixel is read.
        {fileWith(QStringLiteral("huge.ppm"), QByteArray("P6\n20000 20000\n255\n") + QByteArray(64, '\0')),
            QStringLiteral("This picture is larger than 100 megapixels.")},
        {test::TestEnvironment::current().home() + QStringLiteral("/missing.jpg"),
            QStringLiteral("This picture could not be read.")},
    };
    for (const Case& c : cases) {
        const NotchPicture::Result result = NotchPicture::store(c.source, destination);
        EXPECT_FALSE(result.image) << c.source.toStdString();
        EXPECT_EQ(result.notice, c.notice) << c.source.toStdString();
        EXPECT_EQ(contents(destination), before);
    }
}

class PictureBackdrop : public test::PanelFixture {};

TEST_F(PictureBackdrop, AStoredPictureIsSelectedAndARefusedOneChangesNothing)
{
    QuickPanelController& panel = panelWith({Module::power});
    panel.backdrops().setBackdrop(NotchBackdrop::glass);
    QSignalSpy notice(&panel.backdrops(), &NotchBackdrops::pictureNoticeChanged);
    panel.backdrops().choosePicture(fileWith(QStringLiteral("bad.jpg"), QByteArray(100, 'x')));
    // The picture is made on the executor.
    EXPECT_EQ(notice.count(), 0);
    settle();
    ASSERT_EQ(notice.count(), 1);
    EXPECT_EQ(panel.backdrops().pictureNotice(), QStringLiteral("This picture could not be read."));
    EXPECT_EQ(panel.backdrops().backdrop(), NotchBackdrop::glass);
    EXPECT_FALSE(panel.backdrops().backdropPicture());

    QSignalSpy changed(&panel.backdrops(), &NotchBackdrops::backdropChanged);
    panel.backdrops().choosePicture(photo(QStringLiteral("good.png"), 2400, 1200, "PNG"));
    settle();
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(panel.backdrops().backdrop(), NotchBackdrop::picture);
    ASSERT_TRUE(panel.backdrops().backdropPicture());
    EXPECT_EQ(panel.backdrops().backdropPicture()->width(), 1800);
    EXPECT_EQ(panel.backdrops().pictureNotice(), std::nullopt);
    EXPECT_EQ(defaults->text(backdrops::backdropKey), QStringLiteral("picture"));

    // A new controller finds the stored picture, so picture is selected at once.
    QuickPanelController& again = makePanel();
    EXPECT_TRUE(again.backdrops().backdropPicture());
}
