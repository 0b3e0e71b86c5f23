/*
 * Appends history records as single compact JSON lines and reads them back, skipping lines that do
 * not parse. appendHistory takes a lock file beside the history. While holding it, if the new line
 * would push the file past limitBytes, rewriteTrimmed replaces the file with the newest lines that
 * fit plus the new one. Otherwise the line is appended in one unbuffered write. readHistory takes
 * no lock and reports each skipped line by its number.
 */
#include "records/History.h"

#include "records/StateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>

namespace {

// Another updater trims the file now and then; waiting longer than this for it means it hangs.
constexpr int kLockWaitMs = 10000;

const QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Rewrites the file with the newest lines that fit beside the new line, and the new line.
bool rewriteTrimmed(const QString& path, const QByteArray& line, qint64 limitBytes, QString* error)
{
    // A missing or unreadable file counts as empty, leaving only the new line.
    QFile in(path);
    QByteArray old;
    if (in.open(QIODevice::ReadOnly))
        old = in.readAll();
    in.close();
    const QList<QByteArray> lines = old.split('\n');
    QList<QByteArray> kept;
    qint64 size = line.size();
    // Walks from the newest line and stops at the first that does not fit, so the kept lines are
    // always the unbroken newest tail; size counts each kept line with its newline. With limit 100
    // and a new line of 40 bytes, older lines of 30 and 25 bytes give 71 then 97, and a 10-byte
    // line before them would make 108, ending the walk.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        // Skips the empty piece after the final newline and any blank lines.
        if (it->isEmpty())
            continue;
        if (size + it->size() + 1 > limitBytes)
            break;
        size += it->size() + 1;
        kept.prepend(*it);
    }
    // QSaveFile writes a temporary file and commit replaces the old one, so a failed rewrite
    // leaves the old history in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        return false;
    }
    for (const QByteArray& l : kept) {
        out.write(l);
        out.write("\n", 1);
    }
    out.write(line);
    if (!out.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        return false;
    }
    // The committed file is a new file, so its permissions are set again here.
    QFile::setPermissions(path, kPrivateFile);
    return true;
}

bool endsInsideALine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    char last = '\n';
    return file.seek(file.size() - 1) && file.getChar(&last) && last != '\n';
}

} // namespace

QString historyPath()
{
    return stateFolder() + QStringLiteral("/history.jsonl");
}

bool appendHistory(const QString& path, const HistoryRecord& record, QString* error, qint64 limitBytes)
{
    QString dummy;
    if (!error)
        error = &dummy;
    if (!makePrivateFolder(QFileInfo(path).absolutePath(), error))
        return false;
    QByteArray line = QJsonDocument(historyToJson(record)).toJson(QJsonDocument::Compact) + '\n';

    QLockFile lock(path + QStringLiteral(".lock"));
    // After a timeout locked is false and the run only appends, even past the limit; a lock that
    // was taken is held until return, across the append too.
    const bool locked = lock.tryLock(kLockWaitMs);
    if (locked && QFileInfo(path).size() + line.size() > limitBytes)
        return rewriteTrimmed(path, line, limitBytes, error);

    // A run that died inside its write left a line without its end; ours starts a new one.
    if (endsInsideALine(path))
        line.prepend('\n');
    // Unbuffered: the line leaves in one write, so two writers never interleave inside a record.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, kPrivateFile)) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    file.setPermissions(kPrivateFile);
    if (file.write(line) != line.size()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    file.flush();
    return true;
}

QList<HistoryRecord> readHistory(const QString& path, QStringList* notes)
{
    QList<HistoryRecord> records;
    QFile file(path);
    if (!file.exists())
        return records;
    if (!file.open(QIODevice::ReadOnly)) {
        if (notes)
            notes->append(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return records;
    }
    int number = 0;
    while (!file.atEnd()) {
        // number counts blank lines too, so a note names the line as it stands in the file.
        const QByteArray line = file.readLine();
        ++number;
        if (line.trimmed().isEmpty())
            continue;
        QString why;
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
        HistoryRecord record;
        if (parseError.error != QJsonParseError::NoError)
            why = QStringLiteral("damaged (%1)").arg(parseError.errorString());
        else if (!doc.isObject())
            why = QStringLiteral("not a record");
        else if (!historyFromJson(doc.object(), &record, &why))
            why = QStringLiteral("not a record of this program: %1").arg(why);
        if (!why.isEmpty()) {
            if (notes)
                notes->append(QStringLiteral("%1 line %2 skipped: %3").arg(path).arg(number).arg(why));
            continue;
        }
        records.append(record);
    }
    return records;
}
