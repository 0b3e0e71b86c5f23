// The KX40T_SIM settings parser: a refused string changes nothing and says which item is bad;
// an accepted one holds only what the device can send, and its delays stay a valid time. The
// same for a string of several units.
#include "drivers/sim/SimSettings.h"
#include "messages/CommandIds.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkUnits(const QString& text)
{
    std::vector<SimSettings> units(2);
    QString error;
    if (!parseSimUnitSettings(text, &units, &error)) {
        if (!error.startsWith(QLatin1String("KX40T_SIM: ")) || units.size() != 2)
            std::abort();
        return;
    }
    if (units.empty() || units.size() > size_t(kMaxSimUnits))
        std::abort();
    for (const SimSettings& u : units)
        if (u.serial.size() > 126 || u.serial.contains(QChar(0)) || u.areas.isEmpty())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    checkUnits(text);
    SimSettings settings;
    settings.reentryMs = 4321; // a value the parser must keep unless told otherwise
    QString error;
    if (!parseSimSettings(text, &settings, &error)) {
        if (!error.startsWith(QLatin1String("KX40T_SIM: ")) || settings.reentryMs != 4321)
            std::abort();
        return 0;
    }
    if (settings.areas.isEmpty() || !simSendableText(settings.initialVersion) || settings.initialVersion.size() > 8
        || !simSendableText(settings.modelName) || settings.modelName.isEmpty() || settings.modelName.size() > 16)
        std::abort();
    // The serial number goes to a sysfs file as a C string.
    if (settings.serial.size() > 126 || settings.serial.contains(QChar(0)))
        std::abort();
    for (const QByteArray& area : settings.areas)
        if (!simSendableText(area) || area.isEmpty() || area.size() > 8)
            std::abort();
    for (int cmd = eCmd_None; cmd <= eCmd_SectorUpdate; ++cmd) {
        const std::int64_t ms = settings.faults.replyDelayMs(cmd, 1000);
        if (ms < 0 || ms > SimFaults::kMaxReplyDelayMs)
            std::abort();
    }
    return 0;
}
