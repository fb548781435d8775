// The update checks and installs: libsodium and libarchive are a module the program loads on its
// first signature check, and a program without the module refuses every update with a clear text.
#include "platform/updates/ModuleUpdates.h"

#include "platform/updates/module/UpdatesModule.h"
#include "shared/VeskError.h"
#include "tests/shell/updates/UpdateFixtures.h"
#include "tests/support/ExpectedWarnings.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

using platform::updates::ModuleUpdates;

// EXPECT rather than ASSERT, since a failing ASSERT returns without a value and this function must
// return a path. The file closes on return, so the caller can hand the path on at once.
QString write(const QString& name, const QByteArray& bytes)
{
    const QString path = TestEnvironment::current().makeFolder(QStringLiteral("module")) + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(ModuleUpdates, SignaturesAndArchivesGoThroughTheModule)
{
    const SigningKeys keys = SigningKeys::generate();
    const ModuleUpdates& updates = ModuleUpdates::standard();
    const QByteArray message("feed");
    EXPECT_TRUE(updates.verifyMessage(message, keys.sign(message), keys.publicKey));
    // The signature is a good one, but for "feed", so only the differing text can make this fail.
    EXPECT_FALSE(updates.verifyMessage("changed", keys.sign(message), keys.publicKey));
    EXPECT_TRUE(mapped(platform::updates::module::fileName));

    const QByteArray archive = tarArchive(installTree("mark"));
    const QString archivePath = write(QStringLiteral("update.tar"), archive);
    // A file takes the prehashed signature, made over the archive's bytes, where verifyMessage()
    // above takes the plain one.
    EXPECT_TRUE(updates.verifyFile(archivePath, keys.signPrehashed(archive), keys.publicKey));
    const QString tree = TestEnvironment::current().makeFolder(QStringLiteral("tree"));
    updates.unpack(archivePath, tree);
    EXPECT_TRUE(QFile::exists(tree + QStringLiteral("/bin/tallowmere")));
    // The module's refusal reaches the program as its text.
    const QString unsafe =
        write(QStringLiteral("unsafe.tar"), tarArchive({ArchiveEntry{QStringLiteral("../outside")}}));
    // Caught by hand instead of with EXPECT_THROW so that the text can be compared as well as the
    // type.
    try {
        updates.unpack(unsafe, TestEnvironment::current().makeFolder(QStringLiteral("other tree")));
        ADD_FAILURE() << "an entry outside the tree is refused";
    } catch (const VeskError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("The update archive holds an unsafe entry")))
            << error.message().toStdString();
    }
}

// Keys, signatures and archive are all genuine here, so a refusal can't be put down to bad input.
// The two checks answer false, while unpack() has no result to return and throws.
TEST(ModuleUpdates, WithoutTheModuleEveryUpdateIsRefusedWithItsTextAndTheLogSaysWhyOnce)
{
    // Stands before the object under test, so that a warning given as early as its construction
    // falls within the count.
    ExpectedWarnings warnings("vesk.platform.updates");
    const SigningKeys keys = SigningKeys::generate();
    // An object of its own with a library name that can't be found, since standard() may already
    // have its module loaded by another test in this process.
    const ModuleUpdates missing("libtallowmere-no-such-updates.so");
    EXPECT_FALSE(missing.loaded());
    const QByteArray message("feed");
    EXPECT_FALSE(missing.verifyMessage(message, keys.sign(message), keys.publicKey));
    const QByteArray archive = tarArchive(installTree("mark"));
    const QString archivePath = write(QStringLiteral("update.tar"), archive);
    EXPECT_FALSE(missing.verifyFile(archivePath, keys.signPrehashed(archive), keys.publicKey));
    try {
        missing.unpack(archivePath, TestEnvironment::current().makeFolder(QStringLiteral("tree")));
        ADD_FAILURE() << "nothing unpacks without the module";
    } catch (const VeskError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("The update module could not be loaded. Nothing was changed."));
    }
    // Four calls have met the missing module by now, loaded(), two checks and unpack(), and
    // together they may log one warning.
    EXPECT_EQ(warnings.count(), 1);
}

} // namespace
} // namespace vesk::test
