#pragma once
// A run over several KX40Ts (--all, --device A,B): one child run of this program per unit, all
// at once, each exactly a single run; their events go to the view, and the run ends with the
// summary and finished(exit code) when every unit's run has ended.

#include "cli/CliOptions.h"
#include "cli/UnitRun.h"
#include "cli/UnitsView.h"
#include "drivers/DriverSelection.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>
#include <vector>

class UnitsSession : public QObject {
    Q_OBJECT
public:
    // Will -not- own the view, which must outlive the session. program: this program's file.
    UnitsSession(const CliOptions& options, const QList<FoundDevice>& units, UnitsView& view, const QString& program,
                 QObject* parent = nullptr);

    // Starts every unit's run. Call once, from the event loop.
    void start();
    // SIGINT/SIGTERM, passed on to every unit's run, which answers it as a single run does:
    // refused with a notice while writing, the same again within 5 s stops it.
    void interrupt(int signo);

    // The arguments of one unit's run.
    static QStringList unitArguments(const CliOptions& options, const QString& location);

signals:
    void finished(int exitCode);

private:
    void onEnded();

    CliOptions options;
    UnitsView& view;
    QString program;
    std::vector<std::unique_ptr<UnitRun>> runs;
    bool started = false;
    bool done = false;
    QElapsedTimer interruptClock;
};

// The units a --device list names, in its order, each once; with *missing the selectors that
// name none of the connected units.
QList<FoundDevice> chosenUnits(const QList<FoundDevice>& connected, const QStringList& selectors,
                               QStringList* missing);
