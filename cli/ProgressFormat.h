#pragma once
// Text forms of the update progress for the terminal and for logs.

#include "cli/Reporter.h"

#include <QString>

// Whole percent of value over total, clamped to 0..100; 0 when total is not positive.
int progressPercent(int value, int total);

// "[#####-----]" of the given inner width.
QString progressBar(int value, int total, int width);

// "512 B/s", "12.3 KiB/s", "1.4 MiB/s".
QString formatRate(double bytesPerSecond);

// One self-rewriting terminal line (no carriage return or escape codes).
QString terminalProgressLine(const ProgressSample& sample);

// One plain line for a written sector.
QString sectorWrittenLine(const ProgressSample& sample);
