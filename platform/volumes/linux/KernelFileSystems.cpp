/*
 * Tells kernel-made file systems from stored ones by the type number fstatfs reports for an open
 * descriptor.
 */
#include "platform/volumes/linux/KernelFileSystems.h"

#include <linux/magic.h>
#include <sys/vfs.h>

namespace platform::volumes {

bool holdsNoStoredData(int folder)
{
    struct statfs system;
    if (::fstatfs(folder, &system) != 0)
        return false;
    // The type field is signed on some platforms, and numbers with the top bit set match the
    // constants only once unsigned.
    switch (static_cast<unsigned long>(system.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case BINFMTFS_MAGIC:
    case 0x65735543: // fusectl
    case 0x62656570: // configfs
        return true;
    default:
        // tmpfs ends here although MountTable counts it as pseudo, because its files are real
        // data.
        return false;
    }
}

} // namespace platform::volumes
