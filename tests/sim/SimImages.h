#pragma once
// Update images for the device suites: the embedded image as built, and small images of our own.

#include <QByteArray>

// The embedded update file as the build produced it (empty when it cannot be read).
QByteArray embeddedImage();
// Three areas, BOOT, MAIN and dice, at version "V2.00 ", with sectors whose sizes are not
// multiples of the 256-byte block size.
QByteArray smallImageWithDice();
