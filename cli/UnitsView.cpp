/*
 * Provides three UnitsView variants, each made by its own factory. The JSON view tags each unit's
 * events with the unit's location and serial. The line view replays each unit's events through a
 * TextReporter of its own, whose lines carry the unit's location. The board view keeps one status
 * line per unit and rewrites it in place with ANSI cursor moves. Each view takes the list of units
 * in begin() and is then fed events, error lines and endings by unit index. finish() ends each
 * view, printing either the table or the summary event.
 */
#include "cli/UnitsView.h"

#include "cli/EventReplay.h"
#include "cli/EventText.h"
#include "cli/JsonReporter.h"
#include "cli/ProgressFormat.h"
#include "cli/TextColumns.h"
#include "cli/TextReporter.h"
#include "messages/DeviceText.h"
#include "texts/UserTexts.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace {

QString oneLine(const QString& text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

QString versionsText(const QStringList& versions)
{
    QStringList shown;
    for (const QString& v : versions)
        shown.append(shownDeviceText(v));
    return shown.join(QLatin1Char(' '));
}

// --json: every event of a unit's run with the unit's location and serial, then the summary.
class JsonUnitsView final : public UnitsView {
public:
    JsonUnitsView(std::FILE* out, std::FILE* e) : json(out), err(e) {}

    // The copy is kept only to look up each unit's location and serial by index.
    void begin(const QList<UnitSummary>& list) override { units = list; }
    void unitEvent(int unit, const QJsonObject& event) override
    {
        QJsonObject tagged = event;
        // QList::value gives a default UnitSummary for an index outside the list, so such an event
        // is tagged with empty strings.
        tagged.insert(QStringLiteral("location"), units.value(unit).location);
        tagged.insert(QStringLiteral("serial"), units.value(unit).serial);
        json.emitObject(tagged);
    }
    void unitErrorLine(int unit, const QString& line) override
    {
        // Error lines go to err, not into the JSON stream on out. Each is prefixed with the unit's
        // location so that lines from units running at once can be told apart.
        std::fprintf(err, "%s: %s\n", qPrintable(shownDeviceText(units.value(unit).location)),
                     shownOutputText(line).toLocal8Bit().constData());
        std::fflush(err);
    }
    void unitEnded(int, const UnitSummary&) override {}
    // JSON output carries only the English form of the program's notices.
    void notice(const UserText& text) override { json.notice(text.english()); }
    void finish(const QList<UnitSummary>& list, int exitCode) override
    {
        json.emitObject(unitsSummaryEvent(list, exitCode));
    }

private:
    JsonReporter json;
    std::FILE* err;
    QList<UnitSummary> units;
};

// Not a terminal: each unit's lines as a single run writes them, prefixed with its location.
class LineUnitsView final : public UnitsView {
public:
    LineUnitsView(std::FILE* o, std::FILE* e) : out(o), err(e) {}

    void begin(const QList<UnitSummary>& list) override
    {
        for (const UnitSummary& u : list) {
            // One reporter per unit, pushed in list order so that a unit's index in later calls is
            // also its reporter's index.
            reporters.push_back(std::make_unique<TextReporter>(out, err, false));
            reporters.back()->setLinePrefix(shownDeviceText(u.location) + QStringLiteral(": "));
            // The same prefix is stored separately for the lines this view writes itself, error
            // lines and endings.
            prefixes.append(shownDeviceText(u.location) + QStringLiteral(": "));
        }
    }
    void unitEvent(int unit, const QJsonObject& event) override
    {
        // An index with no reporter is ignored.
        if (unit >= 0 && size_t(unit) < reporters.size())
            replayEvent(event, *reporters[size_t(unit)]);
    }
    void unitErrorLine(int unit, const QString& line) override
    {
        // For an unknown index, prefixes.value gives an empty string and the line goes out with no
        // prefix.
        std::fprintf(err, "%s%s\n", qPrintable(prefixes.value(unit)), shownOutputText(line).toLocal8Bit().constData());
        std::fflush(err);
    }
    void unitEnded(int unit, const UnitSummary& summary) override
    {
        // Produces, for example, "ended: updated" after the unit's prefix.
        const QString ended =
            QCoreApplication::translate("CommandLine", "ended: %1").arg(shownUnitResultText(summary));
        std::fprintf(out, "%s%s\n", qPrintable(prefixes.value(unit)), shownOutputText(ended).toLocal8Bit().constData());
        std::fflush(out);
    }
    void notice(const UserText& text) override
    {
        // A notice belongs to no single unit, so it carries no prefix.
        std::fprintf(err, "%s\n", shownOutputText(text.translated()).toLocal8Bit().constData());
        std::fflush(err);
    }
    void finish(const QList<UnitSummary>& list, int) override
    {
        // A blank line separates the units' lines from the table.
        std::fputc('\n', out);
        printUnitsTable(out, list);
    }

private:
    std::FILE* out;
    std::FILE* err;
    std::vector<std::unique_ptr<TextReporter>> reporters;
    QStringList prefixes;
};

// A terminal: one line per unit, rewritten in place; whatever else is said goes above them.
class BoardUnitsView final : public UnitsView {
public:
    // The width is raised to at least 20, so the cut in render always leaves 16 columns for text
    // before the ellipsis.
    BoardUnitsView(std::FILE* o, int w) : out(o), width(std::max(w, 20)) {}

    void begin(const QList<UnitSummary>& list) override
    {
        for (const UnitSummary& u : list) {
            Line line;
            line.location = shownDeviceText(u.location);
            line.serial = u.serial.isEmpty() ? QStringLiteral("-") : shownDeviceText(u.serial);
            // The location and serial columns are as wide as the widest unit, and they stay fixed
            // after begin.
            locationWidth = std::max(locationWidth, textColumns(line.location));
            serialWidth = std::max(serialWidth, textColumns(line.serial));
            lines.append(line);
        }
        // Puts every unit's line on screen at once, each one showing "waiting" until its first
        // status.
        draw();
    }

    void unitEvent(int unit, const QJsonObject& event) override
    {
        if (unit < 0 || unit >= lines.size())
            return;
        Line& line = lines[unit];
        const QString name = event.value(QLatin1String("event")).toString();
        const auto text = [&event](const char* key) { return event.value(QLatin1String(key)).toString(); };
        if (name == QLatin1String("status")) {
            line.status = oneLine(shownEventText(text("id"), text("text")));
        } else if (name == QLatin1String("area")) {
            line.area = shownDeviceText(text("area"));
        } else if (name == QLatin1String("progress") || name == QLatin1String("sector")) {
            // "sector" events carry the same value and total as "progress" events, so both update
            // the percentage.
            line.percent = progressPercent(event.value(QLatin1String("value")).toInt(),
                                           event.value(QLatin1String("total")).toInt());
            if (!text("area").isEmpty())
                line.area = shownDeviceText(text("area"));
            // The latest percentage is always stored. Drawing, however, happens at most every
            // kDrawIntervalMs, and the next draw shows whatever was stored last.
            if (drawClock.isValid() && drawClock.elapsed() < kDrawIntervalMs)
                return;  // many units write many blocks: the lines need not follow each one
        } else if (name == QLatin1String("versions")) {
            // Only the first read, from the device, changes the status. The read after the restart
            // is shown when the unit ends.
            if (text("stage") == QLatin1String("device"))
                line.status = QCoreApplication::translate("CommandLine", "versions read");
        } else if (name == QLatin1String("notice")) {
            // Notices and log paths are printed as whole lines above the board, so they are not
            // lost when the unit's line is rewritten.
            above(lines[unit].location + QStringLiteral(": ") + shownEventText(text("id"), text("text")));
            return;
        } else if (name == QLatin1String("log")) {
            above(lines[unit].location + QStringLiteral(": ") + userText(runLogText).arg(text("path")).translated());
            return;
        } else {
            return;  // the result is shown when the unit's run has ended
        }
        draw();
    }

    void unitErrorLine(int unit, const QString& text) override
    {
        above(lines.value(unit).location + QStringLiteral(": ") + text);
    }

    void unitEnded(int unit, const UnitSummary& summary) override
    {
        if (unit < 0 || unit >= lines.size())
            return;
        Line& line = lines[unit];
        QString end = shownUnitResultText(summary);
        if (!summary.after.isEmpty())
            end += QStringLiteral(", ") + versionsText(summary.after);
        else if (summary.kind == QLatin1String("current"))
            end += QStringLiteral(", ") + versionsText(summary.before);
        // Produces, for example, "updated, 1.2 1.2 (12.3 s)". A current unit shows the versions it
        // started with, since they were not read again.
        line.ended = end + QStringLiteral(" (") + shownSeconds(summary.elapsedMs) + QStringLiteral(")");
        draw();
    }

    void notice(const UserText& text) override { above(text.translated()); }

    void finish(const QList<UnitSummary>& list, int) override
    {
        // The final draw makes sure every line on screen matches the latest state before the table
        // is printed below it.
        draw();
        std::fputc('\n', out);
        printUnitsTable(out, list);
    }

private:
    struct Line {
        QString location, serial, area, status, ended;
        // A value of -1 means no progress has been seen yet, and render then leaves four blanks in
        // place of "NNN%".
        int percent = -1;
    };
    static constexpr qint64 kDrawIntervalMs = 100;

    QString render(const Line& line) const
    {
        // Location and serial are padded to the widths measured in begin, so the columns line up
        // across units.
        QString text = paddedText(line.location, locationWidth) + QStringLiteral("  ")
            + paddedText(line.serial, serialWidth) + QStringLiteral("  ");
        if (!line.ended.isEmpty()) {
            text += line.ended;
        } else {
            // The area is padded to 6 columns and the percentage right-aligned to 3, as in "MAIN
            // 7%  writing".
            text += paddedText(line.area, 6) + QLatin1Char(' ')
                + (line.percent >= 0 ? QStringLiteral("%1%").arg(line.percent, 3) : QStringLiteral("    "))
                + QStringLiteral("  ")
                + (line.status.isEmpty() ? QCoreApplication::translate("CommandLine", "waiting") : line.status);
        }
        // Text is escaped before it is measured, so the width check counts what will actually be
        // printed.
        text = shownOutputText(text);
        // A line that wraps could no longer be rewritten in place; CJK characters take two cells.
        if (textColumns(text) >= width) {
            // Characters are cut until the text takes at most width - 4 columns, then "..." is
            // added. The line therefore never reaches the last column. For example, with width 80,
            // a 95-column text becomes at most 76 + 3 = 79 columns.
            while (!text.isEmpty() && textColumns(text) > width - 4)
                text.chop(1);
            text += QStringLiteral("...");
        }
        return text;
    }

    void draw()
    {
        QByteArray frame;
        // Each line starts with a carriage return and ends with erase-to-end-of-line, so a shorter
        // line leaves nothing of the longer one it replaces.
        for (const Line& line : lines)
            frame += "\r" + render(line).toLocal8Bit() + "\x1b[K\n";
        // An unchanged frame is skipped. The exception is when nothing is on screen (drawn is 0),
        // as after above(), where the board must be written again.
        if (drawn > 0 && frame == lastFrame)
            return;
        lastFrame = frame;
        QByteArray bytes;
        // Moves the cursor up over the lines drawn last, so the new frame overwrites them.
        if (drawn > 0)
            bytes += "\x1b[" + QByteArray::number(drawn) + "A";
        bytes += frame;
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
        std::fflush(out);
        // Records how many lines now sit above the cursor, for the next draw or above() call.
        drawn = int(lines.size());
        // Restarts the throttle that unitEvent checks for progress events.
        drawClock.start();
    }

    // A whole line above the units' lines, which are drawn again below it.
    void above(const QString& text)
    {
        QByteArray bytes;
        // Goes up to the board's first line and erases to the end of the screen, so the text takes
        // that line.
        if (drawn > 0)
            bytes += "\x1b[" + QByteArray::number(drawn) + "A\r\x1b[J";
        bytes += shownOutputText(text).toLocal8Bit() + "\n";
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
        // With drawn set to 0, draw writes the whole board below the new text even if the frame is
        // unchanged.
        drawn = 0;
        draw();
    }

    std::FILE* out;
    int width;
    int locationWidth = 0;
    int serialWidth = 0;
    QList<Line> lines;
    int drawn = 0;  // lines of the units drawn last, above the cursor
    QByteArray lastFrame;
    QElapsedTimer drawClock;
};

} // namespace

std::unique_ptr<UnitsView> makeJsonUnitsView(std::FILE* out, std::FILE* err)
{
    return std::make_unique<JsonUnitsView>(out, err);
}

std::unique_ptr<UnitsView> makeLineUnitsView(std::FILE* out, std::FILE* err)
{
    return std::make_unique<LineUnitsView>(out, err);
}

std::unique_ptr<UnitsView> makeBoardUnitsView(std::FILE* out, int width)
{
    // The caller supplies the terminal's width. Lines that would wrap are cut in render instead.
    return std::make_unique<BoardUnitsView>(out, width);
}
