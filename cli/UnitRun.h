#pragma once
// One KX40T of a run over several: a child process of this program
// (kx40t-update --device <location> --json and the user's options) whose JSON events are read
// line by line. The driver, the device pin, the trace and the run's record are one per process,
// so each unit gets a process of its own; a crash or fault there cannot reach the other units.

#include "cli/UnitsSummary.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class UnitRun : public QObject {
    Q_OBJECT
public:
    // Owns its process; the process is killed only if the run is destroyed before it ends.
    UnitRun(const QString& location, const QString& serial, QObject* parent = nullptr);
    ~UnitRun() override;

    // Starts `program` with `arguments`, in a process group of its own so that the terminal's
    // Ctrl-C reaches only this program, which passes it on.
    void start(const QString& program, const QStringList& arguments);
    // Passes a signal on to the unit's process while it runs.
    void passSignal(int signo);

    const UnitSummary& summary() const { return m_summary; }
    bool hasEnded() const { return m_summary.ended; }
    // Between the update-mode entry and the restart: a signal is then refused with a notice.
    bool isWriting() const { return m_writing; }

signals:
    // One event of the unit's run, as its JSON output gave it.
    void eventReceived(const QJsonObject& event);
    // One line the unit's run wrote on its standard error.
    void errorLine(const QString& line);
    // The unit's process is over; summary() is final.
    void ended();

private:
    void readOutput();
    void readErrors();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    void take(const QJsonObject& event);
    void end(int processExitCode, const QString& why);

    QProcess m_process;
    QByteArray m_outBuffer;
    QByteArray m_errBuffer;
    QElapsedTimer m_clock;
    UnitSummary m_summary;
    bool m_sawResult = false;
    bool m_writing = false;
    QString m_lastError;  // the last line of its standard error, for a run that ends without a result
};
