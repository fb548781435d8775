/*
 * Offers the module's three operations as one table of function pointers behind a single C-named
 * symbol, so a loader has one name to resolve. The table is a static, so the pointer stays valid
 * while the module is loaded.
 */
#include "platform/updates/module/UpdatesModule.h"

#include "platform/updates/module/ArchiveUnpack.h"
#include "platform/updates/module/SignatureCheck.h"
#include "shared/VeskError.h"

namespace {

// The error's text crosses to the program, not the exception.
QString unpack(const QString& archivePath, const QString& destination)
{
    try {
        platform::updates::module::ArchiveUnpack::unpack(archivePath, destination);
    } catch (const vesk::VeskError& error) {
        return error.message();
    }
    return {};
}

} // namespace

extern "C" __attribute__((visibility("default"))) const platform::updates::module::Functions* tallowmere_updates()
{
    namespace check = platform::updates::module::SignatureCheck;
    static const platform::updates::module::Functions functions{&check::verifyMessage, &check::verifyFile, &unpack};
    return &functions;
}
