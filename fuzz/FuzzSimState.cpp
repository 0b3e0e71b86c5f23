// The virtual device's state-file loader: a refused document is reported as damaged; an
// accepted one holds only what the device can send and keeps, and survives a save and a load.
#include "drivers/sim/SimDeviceState.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QByteArray document(reinterpret_cast<const char*>(data), int(size));
    SimDeviceState state;
    QString error;
    if (!parseSimState(document, QStringLiteral("fuzz"), &state, &error)) {
        if (!error.contains(QLatin1String("is damaged")))
            std::abort();
        return 0;
    }
    qint64 flashBytes = 0;
    for (const auto& [sector, bytes] : state.flash)
        flashBytes += bytes.size();
    if (state.areas.empty() || flashBytes > kSimFlashCapacity)
        std::abort();
    for (const SimAreaState& a : state.areas)
        if (!simSendableText(a.name) || a.name.size() > 8 || a.version.size() > 8
            || (!a.version.isEmpty() && !simSendableText(a.version)))
            std::abort();

    const QString path = dir.filePath(QStringLiteral("state.json"));
    SimDeviceState again;
    bool exists = false;
    if (!saveSimState(path, state, &error) || !loadSimState(path, &again, &exists, &error))
        std::abort(); // the device must read back what it wrote
    if (again.mode != state.mode || again.flash != state.flash || again.areas.size() != state.areas.size())
        std::abort();
    for (size_t i = 0; i < state.areas.size(); ++i)
        if (again.areas[i].name != state.areas[i].name || again.areas[i].version != state.areas[i].version)
            std::abort();
    return 0;
}
