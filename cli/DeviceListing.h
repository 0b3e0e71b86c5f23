#pragma once
// kx40t-update --list: every connected KX40T, one line each.

#include "drivers/DriverSelection.h"

#include <QList>

#include <cstdio>

// Prints the KX40Ts the registered driver finds to out; problems go to err. Returns the exit
// code: 0 when at least one was found, 2 when none (or no driver).
int printDeviceListing(std::FILE* out, std::FILE* err);

// The listing's table for these devices: a heading line and one line per device. What the
// devices report (the serial number) is shown escaped, never as it came.
void printDeviceTable(std::FILE* out, const QList<FoundDevice>& devices);
