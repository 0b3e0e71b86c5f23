/*
 * Runs one unit's update as a child process and turns its output into events. Standard output is
 * buffered and cut into whole lines. A line that parses as a JSON object goes through take(),
 * which tracks the writing phase and whether a result came, updates the summary and emits
 * eventReceived. Other non-blank lines, and every standard-error line, are emitted through
 * errorLine. end() runs once, from onFinished or onError. It drains the pipes, flushes unfinished
 * lines, supplies a failed result if none came or corrects the summary when the process ended
 * otherwise than its result said, and then emits ended.
 */
#include "cli/UnitRun.h"

#include "cli/EventText.h"
#include "cli/ExitCode.h"
#include "texts/UserTexts.h"

#include <QJsonDocument>

#include <csignal>
#include <unistd.h>

namespace {

// Whole lines off the front of a buffer; a last line without its end stays for later.
QList<QByteArray> takeLines(QByteArray* buffer, bool all)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    // The buffer is cut at each '\n'. For example, "a\nb\nc" yields "a" and "b" and keeps "c".
    // With all set, "c" is returned too.
    for (qsizetype end = buffer->indexOf('\n'); end >= 0; end = buffer->indexOf('\n', start)) {
        lines.append(buffer->mid(start, end - start));
        start = end + 1;
    }
    // The consumed lines are removed in a single step after the loop, not one at a time.
    buffer->remove(0, start);
    if (all && !buffer->isEmpty()) {
        lines.append(*buffer);
        buffer->clear();
    }
    return lines;
}

} // namespace

UnitRun::UnitRun(const QString& location, const QString& serial, QObject* parent)
    : QObject(parent)
{
    m_summary.location = location;
    m_summary.serial = serial;
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &UnitRun::readOutput);
    connect(&m_process, &QProcess::readyReadStandardError, this, &UnitRun::readErrors);
    connect(&m_process, &QProcess::finished, this, &UnitRun::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &UnitRun::onError);
}

UnitRun::~UnitRun()
{
    // Signals are disconnected first, so that killing the process here cannot run end() and emit
    // ended from an object being destroyed.
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // Waits up to 5000 ms for the killed process.
        m_process.waitForFinished(5000);
    }
}

void UnitRun::start(const QString& program, const QStringList& arguments)
{
    m_clock.start();
    // setpgid(0, 0) runs in the child before the program starts, giving it a process group of its
    // own. The process opens read-only, so nothing is written to the child's input.
    m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
    m_process.start(program, arguments, QIODevice::ReadOnly);
}

void UnitRun::passSignal(int signo)
{
    const qint64 pid = m_process.processId();
    // A pid of 0 means no process is running. After end(), signals are no longer passed on.
    if (pid > 0 && !m_summary.ended)
        ::kill(pid_t(pid), signo);
}

void UnitRun::readOutput()
{
    m_outBuffer += m_process.readAllStandardOutput();
    for (const QByteArray& line : takeLines(&m_outBuffer, false)) {
        // A line that is not a JSON object is shown as error text, unless it is blank, in which
        // case it is dropped.
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (doc.isObject())
            take(doc.object());
        else if (!line.trimmed().isEmpty())
            emit errorLine(QString::fromUtf8(line));  // not ours to read: shown as it is
    }
}

void UnitRun::readErrors()
{
    m_errBuffer += m_process.readAllStandardError();
    for (const QByteArray& line : takeLines(&m_errBuffer, false)) {
        // Standard error is decoded as local 8-bit, while the JSON on standard output is decoded
        // as UTF-8. m_lastError keeps the last non-blank line, trimmed.
        const QString text = QString::fromLocal8Bit(line);
        if (!text.trimmed().isEmpty())
            m_lastError = text.trimmed();
        emit errorLine(text);
    }
}

void UnitRun::take(const QJsonObject& unitEvent)
{
    const QString name = unitEvent.value(QLatin1String("event")).toString();
    if (name == QLatin1String("status")) {
        const QString text = unitEvent.value(QLatin1String("text")).toString();
        // The writing phase follows status texts compared with entries of the message table: entry
        // 6 starts it, and notBackYetText or entry 13 ends it.
        if (text == QLatin1String(messageTable[6]))
            m_writing = true;
        else if (text == QLatin1String(notBackYetText) || text == QLatin1String(messageTable[13]))
            m_writing = false;
    } else if (name == QLatin1String("result")) {
        // A result also ends the writing phase, and it means end() will not supply a result of its
        // own.
        m_sawResult = true;
        m_writing = false;
    }
    // The summary is updated before the event is emitted, so listeners already see it.
    noteUnitEvent(&m_summary, unitEvent);
    emit eventReceived(unitEvent);
}

void UnitRun::onFinished(int exitCode, QProcess::ExitStatus status)
{
    // A crash counts as UpdateFailed, whatever exit code was reported.
    if (status == QProcess::CrashExit)
        end(ExitCode::UpdateFailed, unitCrashedText());
    else
        end(exitCode, QString());
}

void UnitRun::onError(QProcess::ProcessError error)
{
    // QProcess does not emit finished for a process that never started, so this is that run's only
    // way to end. Other errors wait for finished.
    if (error == QProcess::FailedToStart)
        end(ExitCode::UpdateFailed, unitNotStartedText(m_process.errorString()));
}

void UnitRun::end(int processExitCode, const QString& why)
{
    // onFinished and onError can both arrive, and only the first one counts.
    if (m_summary.ended)
        return;
    // What is still in the pipes belongs to this run.
    if (m_process.state() == QProcess::NotRunning) {
        m_outBuffer += m_process.readAllStandardOutput();
        m_errBuffer += m_process.readAllStandardError();
    }
    // A last line without its line end is still a line.
    if (!m_outBuffer.isEmpty()) {
        // The added '\n' makes takeLines return the unfinished last line.
        m_outBuffer += '\n';
        readOutput();
    }
    if (!m_errBuffer.isEmpty()) {
        m_errBuffer += '\n';
        readErrors();
    }
    // The elapsed time is 0 when the clock was never started.
    m_summary.elapsedMs = m_clock.isValid() ? m_clock.elapsed() : 0;
    m_writing = false;
    if (!m_sawResult) {
        // Ended without saying how: a failed unit, told with what is known.
        const QString message = !why.isEmpty() ? why
                                : !m_lastError.isEmpty()
                                    ? m_lastError
                                    : unitNoResultText(processExitCode);
        // A process that exits with 0 but sent no result still counts as failed: 0 becomes
        // UpdateFailed, while a code of 3 stays 3.
        const int code = processExitCode == ExitCode::Ok ? ExitCode::UpdateFailed : processExitCode;
        // The made-up result goes through take(), so it updates the summary and reaches the view
        // like a real one.
        take(QJsonObject{{QStringLiteral("event"), QStringLiteral("result")},
                         {QStringLiteral("exitCode"), code},
                         {QStringLiteral("outcome"), QStringLiteral("failed")},
                         {QStringLiteral("message"), message},
                         {QStringLiteral("detail"), QString()}});
    } else if (!why.isEmpty() || processExitCode != m_summary.exitCode) {
        // The run said how it ended but then ended otherwise (a crash, a driver problem after its result).
        m_summary.exitCode = why.isEmpty() ? processExitCode : ExitCode::UpdateFailed;
        // For example, a result with exit code 0 followed by a process exit of 2 leaves code 2,
        // kind "failed", and the last error as the message. If the new code is Ok, only the code
        // changes.
        if (m_summary.exitCode != ExitCode::Ok) {
            m_summary.kind = QStringLiteral("failed");
            m_summary.message = !why.isEmpty() ? why : !m_lastError.isEmpty() ? m_lastError : m_summary.message;
        }
    }
    // ended is set before the signal is emitted, so hasEnded() is already true for the session's
    // all-ended check.
    m_summary.ended = true;
    emit ended();
}
