/*
 * Turns progress samples into text: a whole percentage, a fixed-width bar, a transfer rate, and
 * the two line forms built from them, one for a terminal line that is rewritten in place and one
 * for a log line per written sector. Numbers are written through shownLocale(), so digits and
 * decimal marks follow the shown language. The line templates are translatable and filled by
 * placeholder.
 */
#include "cli/ProgressFormat.h"

#include "texts/UserText.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
constexpr int barWidth = 30;
}

int progressPercent(int value, int total)
{
    if (total <= 0)
        return 0;
    // The value is clamped in qint64 so that value * 100 cannot overflow int. For example, 30 of
    // 120 gives 25. A value of 150 is clamped to 120 and gives 100. Integer division floors, so
    // 119 of 120 gives 99, and 100 appears only at the end.
    const qint64 clamped = std::clamp<qint64>(value, 0, total);
    return static_cast<int>(clamped * 100 / total);
}

QString progressBar(int value, int total, int width)
{
    width = std::max(width, 0);
    // For example, 15 of 60 at width 30 fills 15 * 30 / 60 = 7 cells (7.5 floored) and leaves 23
    // dashes. When total is not positive, the bar is all dashes.
    const int filled = total <= 0 ? 0
                                  : static_cast<int>(std::clamp<qint64>(value, 0, total) * width / total);
    return QLatin1Char('[') + QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('-'))
        + QLatin1Char(']');
}

QString formatRate(double bytesPerSecond)
{
    // NaN, infinity and negative rates all show as 0 B/s.
    if (!std::isfinite(bytesPerSecond) || bytesPerSecond < 0)
        bytesPerSecond = 0;
    // Decimal marks as the user's locale writes them.
    const QLocale locale = shownLocale();
    // The thresholds are binary. For example, 500.4 rounds to "500 B/s", 1536 gives "1.5 KiB/s",
    // and 3145728 gives "3.0 MiB/s".
    if (bytesPerSecond < 1024)
        return QStringLiteral("%1 B/s").arg(locale.toString(qRound64(bytesPerSecond)));
    if (bytesPerSecond < 1024 * 1024)
        return QStringLiteral("%1 KiB/s").arg(locale.toString(bytesPerSecond / 1024, 'f', 1));
    return QStringLiteral("%1 MiB/s").arg(locale.toString(bytesPerSecond / (1024 * 1024), 'f', 1));
}

QString terminalProgressLine(const ProgressSample& s)
{
    const QLocale locale = shownLocale();
    //: %1 bar, %2 percent (padded), %3 area name, %4/%5 sector of sectors, %6 transfer rate
    return QCoreApplication::translate("CommandLine", "%1 %2%  %3 sector %4/%5  %6")
        .arg(progressBar(s.value, s.total, barWidth),
             locale.toString(progressPercent(s.value, s.total)).rightJustified(3), s.area,
             locale.toString(s.sector + 1), locale.toString(s.sectors), formatRate(s.bytesPerSecond));
}

QString sectorWrittenLine(const ProgressSample& s)
{
    // Sector numbers padded to the width of the count, so a log's columns line up.
    const QLocale locale = shownLocale();
    // The count's width sets the padding. For example, with 120 sectors, sector index 6 is shown
    // as "  7/120".
    const QString count = locale.toString(s.sectors);
    //: %1 area name, %2/%3 sector of sectors, %4 percent (padded), %5 transfer rate
    return QCoreApplication::translate("CommandLine", "%1 sector %2/%3 written  %4%  %5")
        .arg(s.area, locale.toString(s.sector + 1).rightJustified(count.size()), count,
             locale.toString(progressPercent(s.value, s.total)).rightJustified(3), formatRate(s.bytesPerSecond));
}
