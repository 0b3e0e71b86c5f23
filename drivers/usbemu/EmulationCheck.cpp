/*
 * Decides whether this process really runs on umockdev's emulated bus. preloadLibraryLoaded walks
 * the loaded objects looking for the preload library's name. testbedAnswers needs that library and
 * umockdev's own mock-environment check, and then, for each root-hub name, needs the machine path
 * and the testbed path to reach the same file.
 */
#include "drivers/usbemu/EmulationCheck.h"

#include <umockdev.h>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <link.h>
#include <sys/stat.h>

namespace kxusbemu {

namespace {

const char kPreloadName[] = "libumockdev-preload.so";

// The root hub's names that the bus creates in every testbed.
const char* const kHubNames[] = {"/dev/bus/usb/001/001", "/sys/devices/usb1"};

int findPreload(dl_phdr_info* info, size_t, void* found)
{
    // A substring match, so the full path of the mapped library also counts; returning 1 stops
    // dl_iterate_phdr at the first hit.
    if (info->dlpi_name && std::strstr(info->dlpi_name, kPreloadName)) {
        *static_cast<bool*>(found) = true;
        return 1;
    }
    return 0;
}

} // namespace

bool preloadLibraryLoaded()
{
    bool found = false;
    ::dl_iterate_phdr(findPreload, &found);
    return found;
}

bool testbedAnswers(const QString& rootDir, QString* why)
{
    if (!preloadLibraryLoaded()) {
        *why = QStringLiteral("umockdev's preload library is not loaded");
        return false;
    }
    if (!umockdev_in_mock_environment()) {
        *why = QStringLiteral("umockdev does not see its testbed");
        return false;
    }
    for (const char* name : kHubNames) {
        struct stat seen {};
        struct stat own {};
        const QByteArray inTestbed = QFile::encodeName(rootDir) + name;
        // The names are absolute, so a root of /tmp/x gives /tmp/x/dev/bus/usb/001/001. Equal
        // device and inode numbers through the bare name prove that the preload redirected it.
        if (::stat(inTestbed.constData(), &own) != 0) {
            *why = QStringLiteral("the testbed has no %1: %2")
                       .arg(QString::fromLocal8Bit(inTestbed), QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // Through the preload, the machine's name leads to the testbed's file.
        if (::stat(name, &seen) != 0 || seen.st_dev != own.st_dev || seen.st_ino != own.st_ino) {
            *why = QStringLiteral("%1 does not lead to the testbed's file").arg(QLatin1String(name));
            return false;
        }
    }
    return true;
}

} // namespace kxusbemu
