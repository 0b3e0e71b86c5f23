/*
 * Prints the recorded updates for --history. printHistory reads the records with readHistory,
 * sends its notes on skipped lines to err, and then writes either one compact JSON object per
 * record or the lines historyTable builds. historyTable first collects every cell as text, heading
 * row included, then measures each column with textColumns and pads every cell but the last to the
 * widest width plus two. Text from a device or the file passes through shown, so no control
 * character reaches the terminal.
 */
#include "cli/HistoryListing.h"

#include "cli/ExitCode.h"
#include "records/History.h"

#include "cli/TextColumns.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <algorithm>

namespace {

// What a device or a damaged file says is shown as data, never as terminal control.
QString shown(const QString& text)
{
    // Each control or format character becomes one '?', and an empty result becomes "-" so no cell
    // is blank.
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text)
        clean += (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) ? QLatin1Char('?') : c;
    return clean.isEmpty() ? QStringLiteral("-") : clean;
}

QString versionsText(const HistoryRecord& r)
{
    QStringList parts;
    for (const AreaHistory& a : r.areas) {
        // A blank version before is shown as (none), and a blank version after a write as "?". For
        // example, area A written from 1.2 to 1.3 gives "A 1.2>1.3", and the same area not written
        // gives "A 1.2".
        const QString before = a.before.trimmed().isEmpty() ? QStringLiteral("(none)") : a.before.trimmed();
        if (a.written)
            parts.append(QStringLiteral("%1 %2>%3")
                             .arg(a.area, before, a.after.trimmed().isEmpty() ? QStringLiteral("?") : a.after.trimmed()));
        else
            parts.append(QStringLiteral("%1 %2").arg(a.area, before));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

QStringList historyTable(const QList<HistoryRecord>& records)
{
    QList<QStringList> rows;
    rows.append({QCoreApplication::translate("CommandLine", "START (UTC)"), QCoreApplication::translate("CommandLine", "FROM"),
                 QCoreApplication::translate("CommandLine", "DEVICE"), QCoreApplication::translate("CommandLine", "SERIAL"),
                 QCoreApplication::translate("CommandLine", "RESULT"), QCoreApplication::translate("CommandLine", "SECONDS"),
                 QCoreApplication::translate("CommandLine", "SLEEP"), QCoreApplication::translate("CommandLine", "VERSIONS")});
    for (const HistoryRecord& r : records) {
        QString result = r.result;
        // A failed request is added after the result in brackets, as "RESULT (REQUEST)".
        if (!r.failedRequest.isEmpty())
            result += QStringLiteral(" (%1)").arg(r.failedRequest);
        QString versions = versionsText(r);
        if (!r.log.isEmpty())
            versions += QStringLiteral("  log: ") + r.log;
        // The start is turned to UTC to match the heading. The duration in milliseconds is shown
        // in seconds with one decimal, so 12345 ms gives 12.3. Only the cells that come from a
        // device or the file go through shown.
        rows.append({r.start.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), shown(r.frontEnd),
                     shown(r.location), shown(r.serial), shown(result),
                     QString::number(double(r.durationMs) / 1000.0, 'f', 1),
                     r.sleepHeld ? QStringLiteral("held") : QStringLiteral("-"), shown(versions)});
    }
    // rows.first() is the heading, so rows is never empty here and there is one width per heading
    // column.
    QList<int> widths(rows.first().size(), 0);
    for (const QStringList& row : rows) {
        for (int i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], textColumns(row.at(i)));
    }
    QStringList lines;
    for (const QStringList& row : rows) {
        QString line;
        for (int i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? paddedText(row.at(i), widths[i] + 2) : row.at(i);
        lines.append(line);
    }
    return lines;
}

int printHistory(const QString& path, bool json, std::FILE* out, std::FILE* err)
{
    QStringList notes;
    const QList<HistoryRecord> records = readHistory(path, &notes);
    for (const QString& note : notes)
        std::fprintf(err, "kx40t-update: %s\n", qPrintable(shown(note)));
    // With JSON, an empty history writes nothing to out; the table form says so on err instead.
    if (json) {
        for (const HistoryRecord& r : records)
            std::fprintf(out, "%s\n", QJsonDocument(historyToJson(r)).toJson(QJsonDocument::Compact).constData());
    } else if (records.isEmpty()) {
        std::fprintf(err, "%s\n",
                     QCoreApplication::translate("CommandLine", "No updates recorded in %1.").arg(path).toLocal8Bit().constData());
    } else {
        for (const QString& line : historyTable(records))
            std::fprintf(out, "%s\n", line.toLocal8Bit().constData());
    }
    std::fflush(out);
    // The code is Ok even when no record was read, and notes on skipped lines do not change it.
    return ExitCode::Ok;
}
