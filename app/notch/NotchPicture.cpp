/*
 * Turns a chosen photo into the stored backdrop JPEG and hands the result back as an image.
 * Scaling and blurring happen in a separately loaded module, whose entry point is looked up once
 * and then shared by later calls. The module writes a partial file, which is renamed over the
 * destination and read back from there.
 */
#include "app/notch/NotchPicture.h"

#include "app/notch/picture/PictureModule.h"
#include "platform/bundle/InstallTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cstdio>
#include <mutex>

namespace vesk {

namespace {

Q_LOGGING_CATEGORY(lcPicture, "vesk.notch.picture")

// The image pipeline, loaded on the first store and kept for the run.
picture::StoreFunction pipeline()
{
    // Concurrent first calls wait for one load. A failed load is remembered too, so later stores
    // report the picture as not stored without trying again.
    static std::once_flag once;
    static picture::StoreFunction store = nullptr;
    std::call_once(once, [] {
        QString error;
        store = reinterpret_cast<picture::StoreFunction>(
            platform::bundle::InstallTree::moduleSymbol(picture::moduleName, picture::storeSymbol, &error));
        if (!store)
            qCWarning(lcPicture) << "The picture module is not used:" << error;
    });
    return store;
}

} // namespace

QString NotchPicture::location()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("Tallowmere/notch-picture.jpg"));
}

NotchPicture::Result NotchPicture::store(const QString& source, const QString& destination)
{
    const QString unreadable = QStringLiteral("This picture could not be read.");
    const QString unstored = QStringLiteral("The picture could not be stored.");
    // An empty destination, which location returns when there is no data folder, ends here without
    // loading the module.
    const picture::StoreFunction run = destination.isEmpty() ? nullptr : pipeline();
    if (!run)
        return {std::nullopt, unstored};
    QDir().mkpath(QFileInfo(destination).absolutePath());
    const QByteArray path = QFile::encodeName(source);
    const QByteArray target = QFile::encodeName(destination);
    // Kept beside the destination, so the rename stays within one folder and needs no copying.
    const QByteArray partial = target + ".partial";
    // The request points into path and partial, so both must outlive the call. sigma gives 20 for
    // a width of 1800; a width of 360 would give 4 and is raised to 8.
    const picture::Request request{
        path.constData(), partial.constData(), maxWidth, maxPixels, quality, &NotchPicture::sigma, minAmplitude};
    switch (run(&request)) {
    case picture::Outcome::stored:
        break;
    case picture::Outcome::tooLarge:
        return {std::nullopt, QStringLiteral("This picture is larger than 100 megapixels.")};
    case picture::Outcome::failed:
        return {std::nullopt, unstored};
    case picture::Outcome::unreadable:
        return {std::nullopt, unreadable};
    }
    if (std::rename(partial.constData(), target.constData()) != 0) {
        QFile::remove(QString::fromLocal8Bit(partial));
        return {std::nullopt, unstored};
    }
    QImage image(destination);
    if (image.isNull())
        return {std::nullopt, unreadable};
    return {image, {}};
}

} // namespace vesk
