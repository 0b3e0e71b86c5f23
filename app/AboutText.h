#pragma once
// The texts of the About box.

#include <QString>

// "About " followed by the window title.
QString aboutTitle();

// Name and version line, a blank line, then the notice split into two paragraphs after its
// first full stop. A notice without a full stop is shown unchanged.
QString aboutText(const QString& notice);
