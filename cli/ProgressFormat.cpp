#include "cli/ProgressFormat.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int barWidth = 30;
}

int progressPercent(int value, int total)
{
    if (total <= 0)
        return 0;
    const qint64 clamped = std::clamp<qint64>(value, 0, total);
    return static_cast<int>(clamped * 100 / total);
}

QString progressBar(int value, int total, int width)
{
    width = std::max(width, 0);
    const int filled = total <= 0 ? 0
                                  : static_cast<int>(std::clamp<qint64>(value, 0, total) * width / total);
    return QLatin1Char('[') + QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('-'))
        + QLatin1Char(']');
}

QString formatRate(double bytesPerSecond)
{
    if (!std::isfinite(bytesPerSecond) || bytesPerSecond < 0)
        bytesPerSecond = 0;
    if (bytesPerSecond < 1024)
        return QStringLiteral("%1 B/s").arg(qRound64(bytesPerSecond));
    if (bytesPerSecond < 1024 * 1024)
        return QStringLiteral("%1 KiB/s").arg(bytesPerSecond / 1024, 0, 'f', 1);
    return QStringLiteral("%1 MiB/s").arg(bytesPerSecond / (1024 * 1024), 0, 'f', 1);
}

QString terminalProgressLine(const ProgressSample& s)
{
    return QStringLiteral("%1 %2%  %3 sector %4/%5  %6")
        .arg(progressBar(s.value, s.total, barWidth))
        .arg(progressPercent(s.value, s.total), 3)
        .arg(s.area)
        .arg(s.sector + 1)
        .arg(s.sectors)
        .arg(formatRate(s.bytesPerSecond));
}

QString sectorWrittenLine(const ProgressSample& s)
{
    // Sector numbers padded to the width of the count, so a log's columns line up.
    const int width = int(QString::number(s.sectors).size());
    return QStringLiteral("%1 sector %2/%3 written  %4%  %5")
        .arg(s.area)
        .arg(s.sector + 1, width)
        .arg(s.sectors)
        .arg(progressPercent(s.value, s.total), 3)
        .arg(formatRate(s.bytesPerSecond));
}
