#pragma once
// Runs one of the project's programs to its end for an end-to-end test: its exit code and
// status and both outputs. A program that does not end in time is killed; its output is kept
// and shown, so that the failing check says where it stood.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct ProgramRun {
    bool finished = false; // started, and ended by itself in time
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QByteArray out;
    QByteArray err;

    bool exitedNormally() const { return finished && exitStatus == QProcess::NormalExit; }
};

inline ProgramRun runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                             int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProgramRun r;
    r.finished = p.waitForStarted() && p.waitForFinished(timeoutMs);
    if (r.finished) {
        r.exitCode = p.exitCode();
        r.exitStatus = p.exitStatus();
    } else {
        p.kill();
        p.waitForFinished();
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    if (!r.finished)
        qWarning("%s did not end within %d ms\nstdout:\n%s\nstderr:\n%s", qPrintable(program), timeoutMs,
                 r.out.constData(), r.err.constData());
    return r;
}
