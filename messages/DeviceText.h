#pragma once
// What a device says (area names, versions, serial numbers) is data, never terminal control
// or markup. Every place that shows such text to a user (terminal, window, log, history) shows
// it through these functions, so all of them show the same thing.

#include <QString>
#include <QStringView>

// Longest shown form of one device field, the cut mark included.
inline constexpr int kShownDeviceTextLimit = 64;
// Ends a shown field that was cut.
inline constexpr char kShownTextCutMark[] = "...";

// One field of device text as it may be shown: printable ASCII stays as it is, a backslash is
// doubled, and every other character is escaped, "\x1b" below U+0100, "\u202e" in the basic
// plane, "\U0001f600" above it (a lone surrogate as "\ud800"). So the result is printable ASCII
// only, and the escapes read back unambiguously. When the shown form is longer than limit
// characters (limit > 0; at least 4, the mark and one character) it is cut after a whole
// character or escape and ends with the cut mark, limit characters at most.
QString shownDeviceText(QStringView text, int limit = kShownDeviceTextLimit);

// A whole message of output that may carry device text (a status or error line, a trace line):
// line feeds and printable characters, ASCII or not, stay; controls, format characters (such
// as bidirectional overrides) and anything else that is not printable are escaped as above.
// Nothing is cut.
QString shownOutputText(QStringView text);
