// kx40t-bench: where the time of a whole update goes. Runs the command line against a fresh
// virtual KX40T on the instant, full-speed and high-speed links with a capture, reads the
// figures from the capture, times the loading of the embedded image, runs the window once for
// its peak memory, prints a table and writes the same figures as JSON.

#include "bench/CaptureTimeline.h"

#include "resources/Resources.h"
#include "transport/IntervalThread.h"
#include "transport/MidiReceiveThread.h"
#include "transport/OutThread.h"
#include "transport/PJEvent.h"
#include "updatefile/UpdateFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    QString cli;
    QString window;
    QString json = QStringLiteral("bench.json");
    QString flash = QStringLiteral("flash=realistic,flashscale=0.05");
    int imageLoads = 200;
    int relayRounds = 2000;
};

struct Child {
    pid_t pid = -1;
};

void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Starts program with the extra environment, its output to /dev/null.
Child spawn(const QString& program, const QStringList& args, const QStringList& env)
{
    Child child;
    child.pid = fork();
    if (child.pid != 0)
        return child;
    for (const QString& item : env) {
        const int eq = item.indexOf('=');
        setenv(qPrintable(item.left(eq)), qPrintable(item.mid(eq + 1)), 1);
    }
    if (FILE* null = std::fopen("/dev/null", "w")) {
        dup2(fileno(null), STDOUT_FILENO);
        dup2(fileno(null), STDERR_FILENO);
    }
    std::vector<std::string> storage{program.toStdString()};
    for (const QString& a : args)
        storage.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// Waits for the child; its exit code and peak resident memory in KiB.
int reap(const Child& child, long* peakKiB)
{
    int status = 0;
    struct rusage usage {};
    if (wait4(child.pid, &status, 0, &usage) < 0)
        return -1;
    *peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The window waits for Close: done once the versions after the restart have been read.
bool updateFinished(const QByteArray& capture)
{
    std::vector<CaptureEvent> events;
    QString error;
    if (!readCaptureEvents(capture, &events, &error))
        return false;
    bool restarted = false;
    for (const CaptureEvent& e : events) {
        if (e.toDevice && e.cmdId == 11)
            restarted = true;
        else if (restarted && !e.toDevice && e.cmdId == 1)
            return true;
    }
    return false;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

QJsonObject figuresJson(const UpdateFigures& f)
{
    return QJsonObject{{"totalMs", f.totalMs},         {"waitsMs", f.waitsMs},
                       {"transferMs", f.transferMs},   {"flashMs", f.flashMs},
                       {"linkFloorMs", f.floorMs},     {"transferToFloor", f.ratio},
                       {"blockCycleMedianUs", f.cycleMedianUs}, {"blockCycleP99Us", f.cycleP99Us},
                       {"answerToNextBlockMedianUs", f.answerToNextMedianUs},
                       {"blocks", f.blocks}};
}

std::set<QString> threadIds()
{
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return std::set<QString>(ids.begin(), ids.end());
}

// How often the thread has gone to sleep: each wait that ends, by a wake or by its interval,
// is one voluntary switch.
long sleepsOf(const QString& tid)
{
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(tid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(24).trimmed().toLong();
    return -1;
}

// Wake-ups per second of a transport thread that has nothing to move, by its own clock.
template <typename Make>
double idleWakeupsPerSecond(Make make, int seconds)
{
    const std::set<QString> before = threadIds();
    auto thread = make();
    QThread::msleep(100); // past its first run
    QString tid;
    for (const QString& id : threadIds())
        if (!before.count(id))
            tid = id;
    if (tid.isEmpty())
        return -1.0;
    const long first = sleepsOf(tid);
    QElapsedTimer t;
    t.start();
    QThread::msleep(1000 * unsigned(seconds));
    const long last = sleepsOf(tid);
    const double elapsed = double(t.nsecsElapsed()) / 1e9;
    return first < 0 || last < 0 ? -1.0 : double(last - first) / elapsed;
}

// One stage of a relay: a transport thread that only passes a token on when it holds one.
class RelayStage : public IntervalThread {
public:
    explicit RelayStage(std::function<void()> passOn)
        : IntervalThread(-1, "Relay"), m_passOn(std::move(passOn))
    {
        start();
    }
    ~RelayStage() override { stop(); }
    void give()
    {
        m_holding = true;
        wake();
    }

protected:
    void execute() override
    {
        if (m_holding.exchange(false))
            m_passOn();
    }

private:
    std::function<void()> m_passOn;
    std::atomic<bool> m_holding{false};
};

// What a row of thread hand-offs costs on this machine, with the transport's own threads and
// events: a token goes from this thread through three stages and back, four hand-offs, as a
// block and its answer go from the engine to the Out thread, the device, the Receive thread and
// the engine again. Median microseconds, or -1 when the token got lost.
double relayOfFourUs(int rounds)
{
    CPJEvent back;
    back.create("bench-relay-back", false);
    std::vector<std::unique_ptr<RelayStage>> stages(3);
    for (int i = int(stages.size()) - 1; i >= 0; --i) {
        RelayStage* next = i + 1 < int(stages.size()) ? stages[size_t(i) + 1].get() : nullptr;
        stages[size_t(i)] = std::make_unique<RelayStage>([next, &back] {
            if (next)
                next->give();
            else
                back.set();
        });
    }
    QThread::msleep(20); // past each stage's first run
    std::vector<double> times;
    bool lost = false;
    for (int r = 0; r < rounds && !lost; ++r) {
        QElapsedTimer t;
        t.start();
        stages.front()->give();
        lost = back.wait(1000) != kWaitObject0;
        times.push_back(double(t.nsecsElapsed()) / 1e3);
    }
    // Upstream first, so that no stage passes the token to one that is gone.
    for (auto& stage : stages)
        stage.reset();
    return lost ? -1.0 : median(times);
}

bool parseOptions(const QStringList& args, Options* o)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--cli") && hasValue)
            o->cli = args[++i];
        else if (a == QLatin1String("--window") && hasValue)
            o->window = args[++i];
        else if (a == QLatin1String("--json") && hasValue)
            o->json = args[++i];
        else if (a == QLatin1String("--flash") && hasValue)
            o->flash = args[++i];
        else
            return false;
    }
    return !o->cli.isEmpty();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    Options options;
    if (!parseOptions(app.arguments(), &options)) {
        std::fprintf(stderr, "usage: kx40t-bench --cli PATH [--window PATH] [--json OUT] [--flash SIM_SETTINGS]\n");
        return 64;
    }
    QTemporaryDir dir;
    QJsonObject json;
    std::printf("%-8s %9s %9s %9s %9s %9s %7s %9s %9s %9s %6s %10s\n", "link", "total ms", "waits ms", "flash ms",
                "xfer ms", "floor ms", "ratio", "cycle µs", "p99 µs", "host µs", "blocks", "cli KiB");

    // The command line on each link.
    QJsonObject links;
    long cliPeak = 0;
    double relayUs = -1.0;
    for (const char* link : {"instant", "full", "high"}) {
        const QString capture = dir.filePath(QStringLiteral("%1.capture").arg(link));
        const QStringList env{QStringLiteral("KX40T_DRIVER=sim"),
                              QStringLiteral("KX40T_SIM=link=%1,%2").arg(link, options.flash),
                              QStringLiteral("KX40T_SIM_CAPTURE=") + capture};
        long peak = 0;
        const int code = reap(spawn(options.cli, {}, env), &peak);
        cliPeak = std::max(cliPeak, peak);
        std::vector<CaptureEvent> events;
        QString error;
        if (code != 0 || !readCaptureEvents(readFile(capture), &events, &error)) {
            std::fprintf(stderr, "kx40t-bench: the update on the %s link failed (exit %d) %s\n", link, code,
                         qPrintable(error));
            return 1;
        }
        const LinkSpeed speed = QByteArray(link) == "full" ? LinkSpeed::Full
                                : QByteArray(link) == "high" ? LinkSpeed::High : LinkSpeed::Instant;
        const UpdateFigures f = analyseUpdate(events, speed);
        std::printf("%-8s %9.1f %9.1f %9.1f %9.1f %9.1f %7.3f %9.0f %9.0f %9.0f %6d %10ld\n", link, f.totalMs,
                    f.waitsMs, f.flashMs, f.transferMs, f.floorMs, f.ratio, f.cycleMedianUs, f.cycleP99Us,
                    f.answerToNextMedianUs, f.blocks, peak);
        QJsonObject figures = figuresJson(f);
        figures.insert("cliPeakKiB", qint64(peak));
        links.insert(QLatin1String(link), figures);
        // Right after the instant link, so that both see the machine in much the same state.
        if (speed == LinkSpeed::Instant)
            relayUs = relayOfFourUs(options.relayRounds);
    }
    json.insert("links", links);
    std::printf("\nfour thread hand-offs in a row on this machine: %.0f µs (median of %d), the floor under the "
                "instant link's block cycle\n",
                relayUs, options.relayRounds);
    json.insert("fourHandOffsMedianUs", relayUs);

    // Loading and checking the embedded image, as the programs do at start.
    kx40tInitResources();
    std::vector<double> loads;
    for (int i = 0; i < options.imageLoads; ++i) {
        UpdateFile file;
        QElapsedTimer t;
        t.start();
        if (!file.load(QStringLiteral(":/upd_mini_boot_main.bin"))) {
            std::fprintf(stderr, "kx40t-bench: the embedded image does not load\n");
            return 1;
        }
        loads.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double loadMs = median(loads);
    std::printf("embedded image loaded and checked: %.3f ms (median of %d)\n", loadMs, options.imageLoads);
    json.insert("imageLoadMs", loadMs);

    // The transport threads while nothing moves: only their designed intervals wake them.
    const double outIdle = idleWakeupsPerSecond([] { return std::make_unique<OutThread>(nullptr); }, 2);
    const double receiveIdle = idleWakeupsPerSecond(
        [] { return std::make_unique<MidiReceiveThread>(static_cast<MessageSink*>(nullptr)); }, 2);
    std::printf("idle wake-ups per second: Out %.1f (interval %d ms), Receive %.1f (interval %d ms)\n", outIdle,
                OutThread::kIntervalMs, receiveIdle, MidiReceiveThread::kIntervalMs);
    json.insert("idleWakeupsPerSecond", QJsonObject{{"out", outIdle}, {"receive", receiveIdle}});

    // Peak memory of both programs; the window waits for Close, so it is ended once done.
    QJsonObject memory{{"cliKiB", qint64(cliPeak)}};
    std::printf("peak memory: command line %ld KiB", cliPeak);
    if (!options.window.isEmpty()) {
        const QString capture = dir.filePath(QStringLiteral("window.capture"));
        const QStringList env{QStringLiteral("KX40T_DRIVER=sim"),
                              QStringLiteral("KX40T_SIM=link=full,%1").arg(options.flash),
                              QStringLiteral("KX40T_SIM_CAPTURE=") + capture,
                              QStringLiteral("QT_QPA_PLATFORM=offscreen")};
        const Child child = spawn(options.window, {QStringLiteral("-r")}, env);
        QElapsedTimer waited;
        waited.start();
        while (!updateFinished(readFile(capture)) && waited.elapsed() < 180000)
            QThread::msleep(100);
        QThread::msleep(200);
        kill(child.pid, SIGTERM);
        long peak = 0;
        reap(child, &peak);
        memory.insert("windowKiB", qint64(peak));
        std::printf(", window %ld KiB", peak);
    }
    std::printf("\n");
    json.insert("peakMemory", memory);

    QFile out(options.json);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "kx40t-bench: cannot write %s\n", qPrintable(options.json));
        return 1;
    }
    out.write(QJsonDocument(json).toJson());
    std::printf("figures written to %s\n", qPrintable(options.json));
    return 0;
}
