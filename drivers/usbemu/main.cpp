// kx40t-usbemu: puts virtual KX40Ts on an emulated USB bus and runs a command against them,
// so that the updater's real libusb driver can be tried without hardware.

#include "drivers/sim/SimDriver.h"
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

// Exit codes of the emulator itself: kUsage for bad options, kSetupFailed when the bus cannot be
// set up or checked, and kCannotRun when the command cannot be started or waited for. Any other
// code is the command's own.
constexpr int kUsage = 64;
constexpr int kSetupFailed = 125;
constexpr int kCannotRun = 127;

const char kHelp[] =
    "Usage: kx40t-usbemu [OPTIONS] [--] COMMAND [ARGS...]\n"
    "Puts a virtual KX40T on an emulated USB bus (umockdev) and runs COMMAND with the\n"
    "emulation preloaded, so that kx40t-update and kx40t-updater reach it through their\n"
    "real libusb driver. The exit code is COMMAND's.\n"
    "\n"
    "The devices read KX40T_SIM, KX40T_SIM_CAPTURE and KX40T_SIM_STATE like the sim driver:\n"
    "devices=<n> puts n KX40Ts on ports 1..n, items with a unit's number (\"2:unplug=40\")\n"
    "apply to that unit alone, and %n in the file paths stands for the unit's number.\n"
    "KX40T_SIM may also hold faults on the bus, for all units or one (stall=, halt=,\n"
    "usberror=, torn=, trickle=, zlp, gone=, late=, openfail=, claimfail=, respeed; see the README).\n"
    "\n"
    "Options:\n"
    "  --devices N          put N KX40Ts on the bus, as devices=N does\n"
    "  --node-mode MODE     permissions of the device nodes, octal (default 0666)\n"
    "  --claimed            another program holds the KX40T's vendor interface\n"
    "  --kernel-driver NAME a kernel driver is bound to the vendor interface\n"
    "  --verbose            report arrivals, removals and detached drivers\n"
    "  -h, --help           show this help\n";

// The running child's pid, or 0 when there is none. It is volatile sig_atomic_t so that the signal
// handler may read it while runCommand writes it.
volatile sig_atomic_t g_child = 0;

// Passes the signal on to the child instead of ending the emulator, so the emulator lives on to
// wait for the child and tear the bus down. With no child, the signal is dropped.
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
    // In the child, execvp returns only on failure; _exit then ends it without running the exit
    // handlers and stdio flushing copied from the parent.
    if (child == 0) {
        ::execvp(argv[0], argv);
        std::fprintf(stderr, "kx40t-usbemu: cannot run %s: %s\n", argv[0], std::strerror(errno));
        ::_exit(kCannotRun);
    }
    g_child = child;
    int status = 0;
    // A forwarded signal interrupts waitpid with EINTR, because the handlers are installed without
    // SA_RESTART. The loop waits again until the child has really ended.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return kCannotRun;
    }
    g_child = 0;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child killed by a signal reports 128 plus its number, as shells do: SIGTERM (15) gives
    // 143.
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
    int devicesOption = 0; // not given
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the option's value from the next argument and moves i past it; a missing value
        // ends the program with kUsage at once.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kx40t-usbemu: %s needs a value\n", name);
                std::exit(kUsage);
            }
            return argv[++i];
        };
        // "--" ends the options and is skipped, so the command may itself start with a dash.
        if (a == "--") {
            ++i;
            break;
        } else if (a == "-h" || a == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--devices") {
            char* end = nullptr;
            const long n = std::strtol(value("--devices"), &end, 10);
            // end must reach the terminator, so "3x" is refused. An empty value parses as 0 and
            // fails the range 1..kMaxSimUnits.
            if (!end || *end || n < 1 || n > kMaxSimUnits) {
                std::fprintf(stderr, "kx40t-usbemu: --devices takes 1 to %d\n", kMaxSimUnits);
                return kUsage;
            }
            devicesOption = int(n);
        } else if (a == "--node-mode") {
            char* end = nullptr;
            const unsigned long mode = std::strtoul(value("--node-mode"), &end, 8);
            // Base 8, so "0600" and "600" both give 384; anything above 07777 is refused.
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

    QString error;
    QString simSettings = qEnvironmentVariable("KX40T_SIM");
    if (devicesOption > 0) // ahead of the rest, so that a devices= item given there must agree
        simSettings.prepend(QStringLiteral("devices=%1,").arg(devicesOption));
    // The bus items are the bus's; the rest configures the units. How many units there are is
    // the device model's to say, from what is left once the bus items are out.
    std::vector<kxusbemu::BusFaults> faults(kMaxSimUnits);
    // First pass: takes the bus items out of a copy, so that the unit parser sees only unit items
    // and can tell how many units there are. faults is sized for the most units while the count is
    // still unknown.
    QString unitSettings = simSettings;
    std::vector<SimSettings> parsed;
    if (!kxusbemu::BusFaultPlan::takeForUnits(&unitSettings, &faults, &error)
        || !parseSimUnitSettings(unitSettings, &parsed, &error)) {
        std::fprintf(stderr, "kx40t-usbemu: %s\n", qPrintable(error));
        return kSetupFailed;
    }
    // Whenever the parsed unit count differs from --devices (for example 2 asked and 3 parsed),
    // the run is refused as a usage error.
    if (devicesOption > 0 && int(parsed.size()) != devicesOption) {
        std::fprintf(stderr, "kx40t-usbemu: --devices %d, but KX40T_SIM asks for devices=%d\n", devicesOption,
                     int(parsed.size()));
        return kUsage;
    }
    // Second pass, on a fresh copy of the settings and with one fault entry per unit, so that
    // faults lines up index by index with devices.
    faults.assign(parsed.size(), kxusbemu::BusFaults());
    unitSettings = simSettings;
    if (!kxusbemu::BusFaultPlan::takeForUnits(&unitSettings, &faults, &error)) {
        std::fprintf(stderr, "kx40t-usbemu: %s\n", qPrintable(error));
        return kSetupFailed;
    }
    // Each unit its own capture and state file ("%n" in the paths), as with the sim driver.
    std::vector<std::shared_ptr<SimDevice>> devices = createSimUnits(
        unitSettings, qEnvironmentVariable("KX40T_SIM_CAPTURE"), qEnvironmentVariable("KX40T_SIM_STATE"), &error);
    if (devices.empty()) {
        std::fprintf(stderr, "kx40t-usbemu: %s\n", qPrintable(error));
        return kSetupFailed;
    }
    // The count comes from the units actually created, not from the option.
    options.deviceCount = int(devices.size());

    int code = kSetupFailed;
    {
        // The bus lives in this block so that its destructor removes the devices and the testbed
        // after the command ends and before main returns, on the early returns as well.
        kxusbemu::EmulatedBus bus(options, devices, faults);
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
        // The handlers go in only once the bus answers and just before the fork. sa_flags stays
        // zero, which is what lets waitpid see EINTR.
        struct sigaction sa {};
        sa.sa_handler = forwardSignal;
        ::sigemptyset(&sa.sa_mask);
        ::sigaction(SIGINT, &sa, nullptr);
        ::sigaction(SIGTERM, &sa, nullptr);
        ::sigaction(SIGHUP, &sa, nullptr);
        code = runCommand(argv + i);
        // The counters are read while the bus still exists, after the command has finished.
        if (options.verbose)
            std::fprintf(stderr,
                         "kx40t-usbemu: %d arrivals, %d removals, %d kernel drivers detached, %d faulty transfers,"
                         " %d halts cleared\n",
                         bus.arrivals(), bus.removals(), bus.detachedDrivers(), bus.faultedUrbs(), bus.clearedHalts());
    }
    return code;
}
