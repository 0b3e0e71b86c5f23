#pragma once
// Command-line options of the updater window.

#include <QStringList>

// True when one whole argument equals "-r" ignoring case (the program path included in the scan).
bool hasAutoStartOption(const QStringList& arguments);
