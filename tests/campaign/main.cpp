// kx40t-faultcampaign: many updates, each against a fresh virtual KX40T with a random fault
// schedule drawn from its seed, each followed by a fault-free run on the same device; with
// --usb through the libusb driver over an emulated USB bus that misbehaves too. Reports
// runs that never end, successes the device does not bear out, failures without the user's
// message, and devices a plain run could not bring up to date.

#include "CampaignRun.h"
#include "FaultSchedule.h"

#include "engine/CommandManager.h"
#include "resources/Resources.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#ifdef KX40T_CAMPAIGN_USB
#include "drivers/usbemu/EmulatedBus.h"
#endif

#include <cstdio>
#include <cstring>
#include <map>

namespace {

// Installed only for multi-seed runs; a single-seed replay keeps the default handler and the
// engine's full trace.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // The engine's trace is of no use across thousands of runs; warnings still show.
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

// The emulated bus reaches the driver's libusb only under its preload library, with which the
// program restarts itself before anything else runs.
bool wantsUsb(int argc, char* argv[])
{
    // Reads the raw argv before QCoreApplication exists, since the restart has to happen first.
    // Only the exact word "--usb" counts.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--usb") == 0)
            return true;
    return false;
}

int main(int argc, char* argv[])
{
    const bool usb = wantsUsb(argc, argv);
#ifdef KX40T_CAMPAIGN_USB
    // A false return ends the program with 1; on success, startup continues with the same
    // arguments.
    if (usb && !kxusbemu::restartWithPreload(argv)) {
        std::fprintf(stderr, "kx40t-faultcampaign: cannot restart with the emulated USB bus preloaded\n");
        return 1;
    }
#endif
    kx40tInitResources();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Randomized fault campaign against the virtual KX40T."));
    parser.addHelpOption();
    const QCommandLineOption firstOption(QStringLiteral("first"), QStringLiteral("First seed."), QStringLiteral("seed"), QStringLiteral("1"));
    const QCommandLineOption countOption(QStringLiteral("count"), QStringLiteral("Number of seeds."), QStringLiteral("n"), QStringLiteral("100"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Replay this one seed, verbosely."), QStringLiteral("seed"));
    const QCommandLineOption scaleOption(QStringLiteral("scale"), QStringLiteral("Engine time scale."), QStringLiteral("factor"), QStringLiteral("0.002"));
    const QCommandLineOption totalsOption(QStringLiteral("totals"), QStringLiteral("Print machine-readable totals only."));
    const QCommandLineOption usbOption(QStringLiteral("usb"),
                                       QStringLiteral("Through the libusb driver on an emulated USB bus (engine time scale 0.02 unless given)."));
    parser.addOptions({firstOption, countOption, seedOption, scaleOption, totalsOption, usbOption});
    parser.process(app);
    // Exit code 64 marks a usage error here, like a bad --scale, seed or count below.
    if (usb && !campaignHasUsb()) {
        std::fprintf(stderr, "kx40t-faultcampaign: this build has no emulated USB bus (umockdev) or no libusb driver\n");
        return 64;
    }

    bool ok = false;
    // The bus and libusb add their own latency, which the engine's shortest time-outs must cover.
    const double scale = usb && !parser.isSet(scaleOption) ? 0.02 : parser.value(scaleOption).toDouble(&ok);
    // Without this, the unparsed default would leave ok false and be rejected.
    ok = ok || (usb && !parser.isSet(scaleOption));
    if (!ok || scale <= 0.0 || scale > 1.0) {
        std::fprintf(stderr, "kx40t-faultcampaign: bad --scale\n");
        return 64;
    }
    quint64 first = parser.value(firstOption).toULongLong(&ok);
    // count is parsed only if --first parsed; otherwise it stays 0 with ok false, and the check
    // below rejects it.
    qint64 count = ok ? parser.value(countOption).toLongLong(&ok) : 0;
    const bool replay = parser.isSet(seedOption);
    // --seed overrides --first and --count, and ok is set again from the seed alone, so a bad
    // --first does not matter when replaying.
    if (replay) {
        first = parser.value(seedOption).toULongLong(&ok);
        count = 1;
    }
    if (!ok || count < 1) {
        std::fprintf(stderr, "kx40t-faultcampaign: bad seed or count\n");
        return 64;
    }
    if (!replay)
        qInstallMessageHandler(quietMessages);
    // Set once, before any run, and shared by every schedule.
    CommandManager::setTimeScaleForTesting(scale);

    // Every run writes its image to the same path in this folder. QTemporaryDir removes the folder
    // when main returns.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "kx40t-faultcampaign: no temporary folder\n");
        return 1;
    }
    const QString imagePath = dir.filePath(QStringLiteral("image.bin"));
    // Keyed by outcome text; std::map prints the lines sorted by that text.
    std::map<QString, qint64> outcomes;
    qint64 runs = 0, hangs = 0, falseSuccesses = 0, undocumented = 0, failedRecoveries = 0;
    qint64 slowest = 0, slowRecoveries = 0;
    for (qint64 i = 0; i < count; ++i) {
        // Seeds are consecutive from first; unsigned addition wraps past the largest value.
        const quint64 seed = first + quint64(i);
        const FaultSchedule schedule = drawFaultSchedule(seed, scale, usb);
        if (replay)
            std::printf("seed %llu: KX40T_SIM=%s (%d KX40T%s)\n", static_cast<unsigned long long>(seed),
                        qPrintable(schedule.settings), schedule.devices, schedule.devices > 1 ? "s" : "");
        const CampaignVerdict verdict = runSchedule(schedule, imagePath, scale, usb);
        ++runs;
        const RunOutcome& f = verdict.faulted;
        // Runs are grouped as "(no end)" if the faulted run never ended, as "success: <kind>" on
        // exit code 0, and otherwise by their failure message. Different failures with the same
        // message share one line.
        ++outcomes[!f.ended ? QStringLiteral("(no end)") : f.exitCode == 0 ? QStringLiteral("success: %1").arg(f.kind) : f.message];
        hangs += verdict.hang ? 1 : 0;
        falseSuccesses += verdict.falseSuccess ? 1 : 0;
        undocumented += verdict.undocumentedFailure ? 1 : 0;
        failedRecoveries += verdict.failedRecovery ? 1 : 0;
        slowRecoveries += verdict.recoveryAtSlowScale ? 1 : 0;
        // Tracks only the faulted runs; recovery times are not counted.
        slowest = std::max(slowest, f.elapsedMs);
        if (replay) {
            std::printf("run: %s (exit %d) %s in %lld ms (bound %lld ms)\n", qPrintable(f.kind), f.exitCode,
                        qPrintable(f.detail), static_cast<long long>(f.elapsedMs), static_cast<long long>(f.boundMs));
            std::printf("recovery: %s (exit %d) in %lld ms\n", qPrintable(verdict.recovery.kind), verdict.recovery.exitCode,
                        static_cast<long long>(verdict.recovery.elapsedMs));
        }
        // The replay line repeats the --usb flag and the scale, since both change the schedule
        // drawn and its timing.
        if (!verdict.good()) {
            std::printf("FAILED seed %llu: %s\n  replay: kx40t-faultcampaign%s --scale %g --seed %llu\n  KX40T_SIM=%s\n",
                        static_cast<unsigned long long>(seed), qPrintable(verdict.why), usb ? " --usb" : "", scale,
                        static_cast<unsigned long long>(seed), qPrintable(schedule.settings));
        }
        // Flushed after each seed so progress shows at once even when stdout is a pipe or file.
        std::fflush(stdout);
    }

    // One tab-separated name and value per line, then one line per outcome.
    if (parser.isSet(totalsOption)) {
        std::printf("runs\t%lld\nhangs\t%lld\nfalse-successes\t%lld\nundocumented-failures\t%lld\nfailed-recoveries\t%lld\nslow-recoveries\t%lld\n",
                    static_cast<long long>(runs), static_cast<long long>(hangs), static_cast<long long>(falseSuccesses),
                    static_cast<long long>(undocumented), static_cast<long long>(failedRecoveries),
                    static_cast<long long>(slowRecoveries));
        for (const auto& [text, n] : outcomes)
            std::printf("outcome\t%s\t%lld\n", qPrintable(text), static_cast<long long>(n));
    } else {
        std::printf("\n%-44s %8s\n", "schedules run", qPrintable(QString::number(runs)));
        for (const auto& [text, n] : outcomes)
            std::printf("  %-42s %8lld\n", qPrintable(text), static_cast<long long>(n));
        std::printf("%-44s %8lld\n%-44s %8lld\n%-44s %8lld\n%-44s %8lld\n", "hangs", static_cast<long long>(hangs),
                    "false successes", static_cast<long long>(falseSuccesses), "failures without the user's message",
                    static_cast<long long>(undocumented), "failed recoveries", static_cast<long long>(failedRecoveries));
        std::printf("%-44s %8lld\n", "recoveries that needed longer time-outs", static_cast<long long>(slowRecoveries));
        std::printf("%-44s %8lld ms\n", "slowest faulted run", static_cast<long long>(slowest));
    }
    // Slow recoveries are counted but do not fail the campaign; only the four other counters
    // decide the exit code.
    return hangs + falseSuccesses + undocumented + failedRecoveries == 0 ? 0 : 1;
}
