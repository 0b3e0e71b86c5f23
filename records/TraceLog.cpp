#include "records/TraceLog.h"

#include "records/StateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QtGlobal>

#include <atomic>

namespace {

// Read by whichever thread traces, written by the one that starts or ends the capture.
std::atomic<TraceLog*> capturing{nullptr};
std::atomic<QtMessageHandler> chained{nullptr};
bool installed = false;
bool debugWasOn = true;
bool infoWasOn = true;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (TraceLog* log = capturing.load())
        log->append(message);
    if (const QtMessageHandler next = chained.load())
        next(type, context, message);
}

// Only characters that are safe in a file name on every system the log may be copied to.
QString fileNamePart(const QString& text)
{
    QString part;
    for (const QChar c : text) {
        const bool safe = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                          || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
                          || c == QLatin1Char('-') || c == QLatin1Char('_');
        part += safe ? c : QLatin1Char('_');
    }
    part.truncate(64);
    return part.isEmpty() ? QStringLiteral("unknown") : part;
}

} // namespace

void TraceLog::start()
{
    std::lock_guard<std::mutex> hold(lock);
    lines.clear();
    dropped = false;
    startUtc = QDateTime::currentDateTimeUtc();
    clock.start();
}

void TraceLog::append(const QString& line)
{
    std::lock_guard<std::mutex> hold(lock);
    const qint64 ms = clock.isValid() ? clock.elapsed() : 0;
    char stamp[32];
    const int n = std::snprintf(stamp, sizeof stamp, "[%6lld.%03lld] ", ms / 1000, ms % 1000);
    lines.append(stamp, n);
    lines.append(line.toUtf8());
    lines.append('\n');
    if (lines.size() > kMaxBytes) {
        // Keep the newer half, from a line start.
        qsizetype cut = lines.indexOf('\n', lines.size() - kMaxBytes / 2);
        lines.remove(0, cut < 0 ? lines.size() : cut + 1);
        dropped = true;
    }
}

QByteArray TraceLog::text() const
{
    std::lock_guard<std::mutex> hold(lock);
    QByteArray all = "Run started " + startUtc.toString(Qt::ISODateWithMs).toUtf8() + "\n";
    if (dropped)
        all += "(the oldest lines were dropped)\n";
    return all + lines;
}

void captureTrace(TraceLog* log)
{
    // The trace must be produced even when nobody reads it on screen; the handler that was
    // installed decides what is shown.
    QLoggingCategory* category = QLoggingCategory::defaultCategory();
    if (log) {
        capturing.store(log);
        if (!installed) {
            installed = true;
            debugWasOn = category && category->isDebugEnabled();
            infoWasOn = category && category->isInfoEnabled();
            // A message from another thread in the instant before the store is kept, not passed on.
            chained.store(qInstallMessageHandler(captureMessage));
        }
        if (category) {
            category->setEnabled(QtDebugMsg, true);
            category->setEnabled(QtInfoMsg, true);
        }
    } else if (installed) {
        capturing.store(nullptr);
        // Whoever installed a handler after ours keeps it.
        // chained stays set: a thread may still be inside captureMessage and pass its message on.
        const QtMessageHandler current = qInstallMessageHandler(chained.load());
        if (current != captureMessage)
            qInstallMessageHandler(current);
        installed = false;
        if (category) {
            category->setEnabled(QtDebugMsg, debugWasOn);
            category->setEnabled(QtInfoMsg, infoWasOn);
        }
    }
}

QString runLogFolder()
{
    return stateFolder() + QStringLiteral("/logs");
}

QString writeRunLog(const QString& folder, const QDateTime& whenUtc, const QString& location,
                    const QByteArray& text, QString* error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    if (!makePrivateFolder(QFileInfo(folder).absolutePath(), error) || !makePrivateFolder(folder, error))
        return QString();
    const QString stem = whenUtc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")) + QLatin1Char('-')
                         + fileNamePart(location);
    QString path = folder + QLatin1Char('/') + stem + QStringLiteral(".log");
    QFile file(path);
    // Two failures in the same second on the same device: the second gets a number.
    for (int n = 2; !file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
         ++n) {
        if (n > 99 || !file.exists()) {
            *error = QStringLiteral("cannot create %1: %2").arg(path, file.errorString());
            return QString();
        }
        path = folder + QLatin1Char('/') + stem + QStringLiteral("-%1.log").arg(n);
        file.setFileName(path);
    }
    if (file.write(text) != text.size() || !file.flush()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return QString();
    }
    file.close();

    // The names start with the time, so name order is age order.
    const QStringList logs = QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i + kKeptLogs < logs.size(); ++i)
        QFile::remove(folder + QLatin1Char('/') + logs.at(i));
    return path;
}
