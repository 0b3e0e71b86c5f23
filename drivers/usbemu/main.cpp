// kx40t-usbemu: puts virtual KX40Ts on an emulated USB bus and runs a command against them,
// so that the updater's real libusb driver can be tried without hardware.

#include "drivers/usbemu/EmulatedBus.h"
#include "drivers/usbemu/EmulationCheck.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kUsage = 64;
constexpr int kSetupFailed = 125;
constexpr int kCannotRun = 127;

const char kHelp[] =
    "Usage: kx40t-usbemu [OPTIONS] [--] COMMAND [ARGS...]\n"
    "Puts a virtual KX40T on an emulated USB bus (umockdev) and runs COMMAND with the\n"
    "emulation preloaded, so that kx40t-update and kx40t-updater reach it through their\n"
    "real libusb driver. The exit code is COMMAND's.\n"
    "\n"
    "The device reads KX40T_SIM, KX40T_SIM_CAPTURE and KX40T_SIM_STATE like the sim driver;\n"
    "KX40T_SIM may also hold the first device's faults on the bus (stall=, halt=, usberror=,\n"
    "torn=, trickle=, zlp, gone=, late=, openfail=, claimfail=, respeed; see the README).\n"
    "\n"
    "Options:\n"
    "  --devices N          put N KX40Ts on the bus (ports 1..N; only the first has the\n"
    "                       capture and state file)\n"
    "  --node-mode MODE     permissions of the device nodes, octal (default 0666)\n"
    "  --claimed            another program holds the KX40T's vendor interface\n"
    "  --kernel-driver NAME a kernel driver is bound to the vendor interface\n"
    "  --verbose            report arrivals, removals and detached drivers\n"
    "  -h, --help           show this help\n";

volatile sig_atomic_t g_child = 0;

void forwardSignal(int signo)
{
    if (g_child > 0)
        ::kill(pid_t(g_child), signo);
}

int runCommand(char** argv)
{
    const pid_t child = ::fork();
    if (child < 0) {
        std::fprintf(stderr, "kx40t-usbemu: cannot start %s: %s\n", argv[0], std::strerror(errno));
        return kCannotRun;
    }
    if (child == 0) {
        ::execvp(argv[0], argv);
        std::fprintf(stderr, "kx40t-usbemu: cannot run %s: %s\n", argv[0], std::strerror(errno));
        ::_exit(kCannotRun);
    }
    g_child = child;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return kCannotRun;
    }
    g_child = 0;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return kCannotRun;
}

} // namespace

int main(int argc, char* argv[])
{
    // The bus announces devices through libudev, which must see the emulated /sys as the
    // programs on the bus do: the emulator runs under the preload library itself.
    if (!kxusbemu::restartWithPreload(argv)) {
        if (errno == ELIBACC)
            std::fprintf(stderr, "kx40t-usbemu: umockdev's preload library did not load; refusing to run a command "
                                 "that would reach the real /dev and /sys\n");
        else
            std::fprintf(stderr, "kx40t-usbemu: cannot restart with the emulation preloaded: %s\n", std::strerror(errno));
        return kSetupFailed;
    }
    kxusbemu::BusOptions options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kx40t-usbemu: %s needs a value\n", name);
                std::exit(kUsage);
            }
            return argv[++i];
        };
        if (a == "--") {
            ++i;
            break;
        } else if (a == "-h" || a == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--devices") {
            char* end = nullptr;
            const long n = std::strtol(value("--devices"), &end, 10);
            if (!end || *end || n < 1 || n > 8) {
                std::fprintf(stderr, "kx40t-usbemu: --devices takes 1 to 8\n");
                return kUsage;
            }
            options.deviceCount = int(n);
        } else if (a == "--node-mode") {
            char* end = nullptr;
            const unsigned long mode = std::strtoul(value("--node-mode"), &end, 8);
            if (!end || *end || mode > 07777) {
                std::fprintf(stderr, "kx40t-usbemu: --node-mode takes an octal mode such as 0600\n");
                return kUsage;
            }
            options.nodeMode = unsigned(mode);
        } else if (a == "--claimed") {
            options.portClaimed = true;
        } else if (a == "--kernel-driver") {
            options.kernelDriver = QString::fromLocal8Bit(value("--kernel-driver"));
        } else if (a == "--verbose") {
            options.verbose = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "kx40t-usbemu: unknown option %s\nTry 'kx40t-usbemu --help'.\n", a.c_str());
            return kUsage;
        } else {
            break;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "kx40t-usbemu: no command given\nTry 'kx40t-usbemu --help'.\n");
        return kUsage;
    }

    std::vector<std::shared_ptr<SimDevice>> devices;
    QString error;
    // The bus items of KX40T_SIM are the bus's; the rest configures the device model.
    QString simSettings = qEnvironmentVariable("KX40T_SIM");
    kxusbemu::BusFaults faults;
    if (!kxusbemu::BusFaultPlan::take(&simSettings, &faults, &error)) {
        std::fprintf(stderr, "kx40t-usbemu: %s\n", qPrintable(error));
        return kSetupFailed;
    }
    const QByteArray allSettings = qgetenv("KX40T_SIM");
    qputenv("KX40T_SIM", simSettings.toUtf8());
    std::shared_ptr<SimDevice> first = SimDevice::fromEnvironment(&error);
    if (!first) {
        std::fprintf(stderr, "kx40t-usbemu: %s\n", qPrintable(error));
        return kSetupFailed;
    }
    devices.push_back(std::move(first));
    for (int n = 1; n < options.deviceCount; ++n) {
        auto other = SimDevice::create(simSettings, QString(), QString(), &error);
        if (!other) {
            std::fprintf(stderr, "kx40t-usbemu: %s\n", qPrintable(error));
            return kSetupFailed;
        }
        devices.push_back(std::move(other));
    }

    int code = kSetupFailed;
    {
        qputenv("KX40T_SIM", allSettings); // the command sees what it was given
        kxusbemu::EmulatedBus bus(options, devices, {faults});
        if (!bus.start(&error)) {
            std::fprintf(stderr, "kx40t-usbemu: %s\n", qPrintable(error));
            return kSetupFailed;
        }
        // The command must meet the emulated bus, never the machine's.
        if (!kxusbemu::testbedAnswers(bus.rootDir(), &error)) {
            std::fprintf(stderr, "kx40t-usbemu: the emulated bus does not answer (%s); refusing to run a command "
                                 "that would reach the real /dev and /sys\n", qPrintable(error));
            return kSetupFailed;
        }
        struct sigaction sa {};
        sa.sa_handler = forwardSignal;
        ::sigemptyset(&sa.sa_mask);
        ::sigaction(SIGINT, &sa, nullptr);
        ::sigaction(SIGTERM, &sa, nullptr);
        ::sigaction(SIGHUP, &sa, nullptr);
        code = runCommand(argv + i);
        if (options.verbose)
            std::fprintf(stderr,
                         "kx40t-usbemu: %d arrivals, %d removals, %d kernel drivers detached, %d faulty transfers,"
                         " %d halts cleared\n",
                         bus.arrivals(), bus.removals(), bus.detachedDrivers(), bus.faultedUrbs(), bus.clearedHalts());
    }
    return code;
}
