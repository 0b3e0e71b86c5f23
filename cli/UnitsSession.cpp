/*
 * Runs several units at once and feeds their progress to a UnitsView. The constructor makes one
 * UnitRun per device. start() gives the view the first summaries, connects each run's signals to
 * the view under the run's index, and starts each child with the arguments from unitArguments().
 * interrupt() passes a signal to every run. onEnded() runs after each run ends; once all have
 * ended, it computes the combined exit code and emits finished a single time. chosenUnits() picks
 * devices from the connected list by location or serial.
 */
#include "cli/UnitsSession.h"

#include "cli/UpdateSession.h"
#include "texts/UserTexts.h"

#include <algorithm>

UnitsSession::UnitsSession(const CliOptions& opts, const QList<FoundDevice>& units, UnitsView& v,
                           const QString& prog, QObject* parent)
    : QObject(parent)
    , options(opts)
    , view(v)
    , program(prog)
{
    // The order of runs follows the order of units, and a run's position is the index the view
    // knows it by.
    for (const FoundDevice& unit : units)
        runs.push_back(std::make_unique<UnitRun>(unit.location, unit.serial));
}

QStringList UnitsSession::unitArguments(const CliOptions& options, const QString& location)
{
    // The child always writes JSON, so that this program can parse its events. The user's options
    // are passed on after it.
    QStringList args{QStringLiteral("--device"), location, QStringLiteral("--json")};
    // Text shows no more than a line per sector, and the terminal's lines a percentage.
    if (!options.json)
        args << QStringLiteral("--sector-progress");
    if (options.check)
        args << QStringLiteral("--check");
    if (options.trace)
        args << QStringLiteral("--trace");
    if (options.ignorePower)
        args << QStringLiteral("--ignore-power");
    if (!options.driver.isEmpty())
        args << QStringLiteral("--driver") << options.driver;
    // The image is passed only when it is not the embedded one.
    if (options.imagePath != QLatin1String(embeddedImagePath))
        args << QStringLiteral("--image") << options.imagePath;
    return args;
}

void UnitsSession::start()
{
    // A second call does nothing, so children are never started twice.
    if (started)
        return;
    started = true;
    QList<UnitSummary> summaries;
    for (const auto& run : runs)
        summaries.append(run->summary());
    view.begin(summaries);
    // With no units, the session finishes at once, with empty summaries.
    if (runs.empty()) {
        onEnded();
        return;
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        UnitRun* run = runs[i].get();
        const int index = int(i);
        // Each lambda captures its own index by value, so events reach the right row.
        connect(run, &UnitRun::eventReceived, this, [this, index](const QJsonObject& e) {
            // This program's one notice stands for every unit's refusal of the same signal.
            if (!options.json && e.value(QLatin1String("event")).toString() == QLatin1String("notice")
                && e.value(QLatin1String("text")).toString() == QLatin1String(messageTable[14]))
                return;
            view.unitEvent(index, e);
        });
        connect(run, &UnitRun::errorLine, this, [this, index](const QString& l) { view.unitErrorLine(index, l); });
        connect(run, &UnitRun::ended, this, [this, index, run] {
            // The view gets the final summary before onEnded checks whether every run is over.
            view.unitEnded(index, run->summary());
            onEnded();
        });
        // Each run starts only after its signals are connected, so no early event is lost.
        run->start(program, unitArguments(options, run->summary().location));
    }
}

void UnitsSession::interrupt(int signo)
{
    if (done)
        return;
    // Each unit's run says "Please wait..." when it is writing; one notice says it for all.
    const bool writing = std::any_of(runs.begin(), runs.end(), [](const auto& r) { return r->isWriting(); });
    // In text mode, the notice is shown at most once per kStopWindowMs while any unit is writing.
    // A repeated signal within that window shows nothing new but is still passed on.
    if (writing && !options.json
        && (!interruptClock.isValid() || interruptClock.elapsed() > UpdateSession::kStopWindowMs)) {
        view.notice(messageText(14));
        interruptClock.start();
    }
    // Every run gets the signal, and a run that has ended ignores it.
    for (const auto& run : runs)
        run->passSignal(signo);
}

void UnitsSession::onEnded()
{
    // The done flag makes sure finished is emitted only once, even though each run's end calls
    // this.
    if (done || !std::all_of(runs.begin(), runs.end(), [](const auto& r) { return r->hasEnded(); }))
        return;
    done = true;
    QList<UnitSummary> summaries;
    for (const auto& run : runs)
        summaries.append(run->summary());
    const int code = unitsExitCode(summaries);
    view.finish(summaries, code);
    emit finished(code);
}

QList<FoundDevice> chosenUnits(const QList<FoundDevice>& connected, const QStringList& selectors, QStringList* missing)
{
    QList<FoundDevice> chosen;
    for (const QString& selector : selectors) {
        const auto found = std::find_if(connected.begin(), connected.end(), [&selector](const FoundDevice& d) {
            // A selector matches a device's location, or its serial when that serial is not empty.
            return d.location == selector || (!d.serial.isEmpty() && d.serial == selector);
        });
        if (found == connected.end()) {
            if (missing)
                missing->append(selector);
            continue;
        }
        // The same device named twice, for example once by location and once by serial, is chosen
        // only once. The selectors' order is kept.
        const bool already = std::any_of(chosen.begin(), chosen.end(),
                                         [&found](const FoundDevice& d) { return d.location == found->location; });
        if (!already)
            chosen.append(*found);
    }
    return chosen;
}
