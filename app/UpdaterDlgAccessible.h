#pragma once
// What the updater window tells screen readers beyond its visible texts: names for the area
// values, a name for the progress bar, and area rows that stay in the accessibility tree
// while they blink but leave it while they are unused.

#include <QString>
#include <QtCore/qglobal.h>

class QWidget;

// The spoken form of an area row, from its caption ("Boot") and its value text
// (": V1.00 -> V2.00 updating..."): "Boot version V1.00, being updated to V2.00".
// Empty for an empty value.
QString areaValueAccessibleName(const QString& caption, const QString& valueText);

// Makes the area value labels of the window (marked by markAreaValue) report themselves as
// invisible while they show nothing. Safe to call more than once.
void installAreaValueAccessibility();
void markAreaValue(QWidget* label);

// Accessible names and descriptions of the window's controls.
// Sources for the lookup under "UpdaterDlg".
inline constexpr const char progressAccessibleName[] = QT_TRANSLATE_NOOP("UpdaterDlg", "Update progress");
inline constexpr const char startAccessibleDescription[] =
    QT_TRANSLATE_NOOP("UpdaterDlg", "Writes the new firmware to the KX40T.");
inline constexpr const char closeAccessibleDescription[] = QT_TRANSLATE_NOOP("UpdaterDlg", "Closes the window.");
inline constexpr const char aboutAccessibleDescription[] =
    QT_TRANSLATE_NOOP("UpdaterDlg", "Shows the program's version and copyright notice.");
