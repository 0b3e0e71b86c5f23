#pragma once
// Whether this process really runs on the emulated bus. An environment variable proves
// nothing (it may be set by hand or left over); what counts is that umockdev's preload library
// is mapped into the process and that the testbed's files answer for /dev and /sys.

#include <QString>

namespace kxusbemu {

// True when umockdev's preload library is loaded into this process.
bool preloadLibraryLoaded();

// True when the testbed at rootDir answers in this process: umockdev says it is in a mock
// environment, and the bus's root hub seen at its /dev and /sys names is the testbed's own
// file, not the machine's. False with *why otherwise.
bool testbedAnswers(const QString& rootDir, QString* why);

} // namespace kxusbemu
