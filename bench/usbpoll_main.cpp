// kx40t-usbpoll: what libusb's event handling costs while KX40T ports stand open, run under
// kx40t-usbemu. Opens the port of N KX40Ts (reads pending, as an update keeps them), each
// through its own device manager as every engine of a run does, then measures for a while the
// CPU time of this process, of its libusb event threads and of the emulator that answers them.
//
// --context each gives every manager its own libusb context (what the driver's component
// factory does today: one event thread per unit); --context shared puts all managers on one
// context, so one event thread serves every unit.

#include "drivers/usb/LibusbContext.h"
#include "drivers/usb/LibusbDeviceManager.h"
#include "platform/Com.h"
#include "transport/UsbDriver.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char kHelp[] =
    "Usage: kx40t-usbemu --devices N -- kx40t-usbpoll [OPTIONS]\n"
    "Opens the port of KX40Ts on the emulated bus and measures the CPU time libusb's event\n"
    "handling takes while they stand open.\n"
    "\n"
    "  --units N         ports to open (default: every KX40T listed; 0: none, managers only)\n"
    "  --context MODE    each: one libusb context (event thread) per unit, as the driver\n"
    "                    makes them; shared: one context for all units (default each)\n"
    "  --seconds S       length of the measurement (default 5)\n"
    "  --json            one JSON object instead of the text lines\n";

double seconds(std::uint64_t ticks)
{
    return double(ticks) / double(::sysconf(_SC_CLK_TCK));
}

// utime + stime of a /proc/.../stat file, in clock ticks; the command name comes back in *comm.
bool statTicks(const QString& path, std::uint64_t* ticks, QByteArray* comm = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = f.readAll();
    const int open = text.indexOf('(');
    const int close = text.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    if (comm)
        *comm = text.mid(open + 1, close - open - 1);
    // Fields after the name: state is the 3rd of the line, utime the 14th, stime the 15th.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return false;
    *ticks = fields.at(11).toULongLong() + fields.at(12).toULongLong();
    return true;
}

struct Sample {
    std::chrono::steady_clock::time_point wall;
    std::uint64_t process = 0;   // ticks
    std::uint64_t events = 0;    // ticks of the threads named usb-events
    int eventThreads = 0;
    std::uint64_t emulator = 0;  // ticks of the parent, when it is kx40t-usbemu
    bool emulatorSeen = false;
};

Sample sample()
{
    Sample s;
    s.wall = std::chrono::steady_clock::now();
    statTicks(QStringLiteral("/proc/self/stat"), &s.process);
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& tid : tasks) {
        std::uint64_t ticks = 0;
        QByteArray comm;
        if (statTicks(QStringLiteral("/proc/self/task/%1/stat").arg(tid), &ticks, &comm) && comm == "usb-events") {
            s.events += ticks;
            ++s.eventThreads;
        }
    }
    // The emulator restarts itself through /proc/self/exe: its program, not its name, tells it.
    const QString parent = QStringLiteral("/proc/%1").arg(::getppid());
    s.emulatorSeen = QFile::symLinkTarget(parent + QStringLiteral("/exe")).endsWith(QLatin1String("/kx40t-usbemu"))
        && statTicks(parent + QStringLiteral("/stat"), &s.emulator);
    return s;
}

void release(kxcom::IUnknown* object)
{
    if (object)
        object->Release();
}

} // namespace

int main(int argc, char* argv[])
{
    int units = -1;
    bool shared = false;
    double window = 5.0;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kx40t-usbpoll: %s needs a value\n", a.c_str());
                std::exit(64);
            }
            return argv[++i];
        };
        if (a == "--units") {
            units = std::atoi(value());
        } else if (a == "--context") {
            const std::string mode = value();
            if (mode != "each" && mode != "shared") {
                std::fprintf(stderr, "kx40t-usbpoll: --context takes each or shared\n");
                return 64;
            }
            shared = mode == "shared";
        } else if (a == "--seconds") {
            window = std::atof(value());
        } else if (a == "--json") {
            json = true;
        } else if (a == "-h" || a == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "kx40t-usbpoll: unknown option %s\n", a.c_str());
            return 64;
        }
    }
    if (window <= 0 || window > 600) {
        std::fprintf(stderr, "kx40t-usbpoll: --seconds takes more than 0 and at most 600\n");
        return 64;
    }

    QString error;
    std::shared_ptr<kxlibusb::LibusbContext> context;
    if (shared && !(context = kxlibusb::LibusbContext::create(&error))) {
        std::fprintf(stderr, "kx40t-usbpoll: %s\n", qPrintable(error));
        return 1;
    }
    const auto newManager = [&]() -> kxusb::IUsbDeviceManager* {
        void* object = nullptr;
        const kxcom::HRESULT hr = shared
            ? kxlibusb::LibusbDeviceManager::createOn(context, kxusb::IID_IUsbDeviceManager, &object)
            : kxlibusb::LibusbDeviceManager::create(kxusb::IID_IUsbDeviceManager, &object);
        return kxcom::SUCCEEDED(hr) ? static_cast<kxusb::IUsbDeviceManager*>(object) : nullptr;
    };

    // The KX40Ts as the first manager lists them; manager i opens the i-th.
    std::vector<kxusb::IUsbDeviceManager*> managers;
    std::vector<kxusb::IUsbBulkPort*> ports;
    kxusb::IUsbDeviceManager* first = newManager();
    if (!first) {
        std::fprintf(stderr, "kx40t-usbpoll: the USB driver did not start\n");
        return 1;
    }
    managers.push_back(first);
    kxusb::UsbDeviceList list{0, nullptr};
    std::vector<std::uint32_t> kx40ts;
    if (kxcom::SUCCEEDED(first->enumDevices(&list))) {
        for (std::uint32_t i = 0; i < list.count; ++i)
            if (kxusb::usbRecordMatches(list, i))
                kx40ts.push_back(i);
        kxcom::CoTaskMemFree(list.records);
    }
    if (units < 0)
        units = int(kx40ts.size());
    if (units > int(kx40ts.size())) {
        std::fprintf(stderr, "kx40t-usbpoll: %d KX40Ts to open, %zu listed\n", units, kx40ts.size());
        return 2;
    }
    for (int n = 0; n < units; ++n) {
        kxusb::IUsbDeviceManager* manager = n == 0 ? first : newManager();
        if (n > 0 && manager) {
            managers.push_back(manager);
            kxusb::UsbDeviceList again{0, nullptr};
            if (kxcom::SUCCEEDED(manager->enumDevices(&again)))
                kxcom::CoTaskMemFree(again.records);
        }
        kxusb::IUsbDevice* device = nullptr;
        kxusb::IUsbBulkPort* port = nullptr;
        if (!manager || kxcom::FAILED(manager->getDevice(kx40ts[std::size_t(n)], &device))
            || kxcom::FAILED(device->getPort(0, &port))) {
            std::fprintf(stderr, "kx40t-usbpoll: the port of KX40T %d did not open\n", n + 1);
            release(device);
            for (kxusb::IUsbBulkPort* p : ports)
                release(p);
            for (kxusb::IUsbDeviceManager* m : managers)
                release(m);
            return 1;
        }
        release(device);
        ports.push_back(port);
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // past the opening work
    const Sample a = sample();
    std::this_thread::sleep_for(std::chrono::duration<double>(window));
    const Sample b = sample();

    for (kxusb::IUsbBulkPort* p : ports)
        release(p);
    for (kxusb::IUsbDeviceManager* m : managers)
        release(m);

    const double wall = std::chrono::duration<double>(b.wall - a.wall).count();
    const double process = seconds(b.process - a.process);
    const double events = seconds(b.events - a.events);
    const double emulator = seconds(b.emulator - a.emulator);
    const int contexts = shared ? 1 : int(managers.size());
    if (json) {
        std::printf("{\"units\": %d, \"contexts\": %d, \"event_threads\": %d, \"wall_s\": %.3f, "
                    "\"cpu_process_s\": %.3f, \"cpu_event_threads_s\": %.3f, \"cpu_emulator_s\": %s}\n",
                    units, contexts, b.eventThreads, wall, process, events,
                    b.emulatorSeen && a.emulatorSeen ? QByteArray::number(emulator, 'f', 3).constData() : "null");
    } else {
        std::printf("ports open %d, libusb contexts %d, event threads %d, over %.2f s:\n", units, contexts,
                    b.eventThreads, wall);
        std::printf("  this process   %6.2f s CPU (%.2f cores)\n", process, process / wall);
        std::printf("  event threads  %6.2f s CPU (%.2f cores)\n", events, events / wall);
        if (a.emulatorSeen && b.emulatorSeen)
            std::printf("  kx40t-usbemu   %6.2f s CPU (%.2f cores)\n", emulator, emulator / wall);
        else
            std::printf("  kx40t-usbemu   not measured (not this program's parent)\n");
    }
    return 0;
}
