#pragma once
// Columns of text for a terminal, where CJK characters take two cells each: tables line up in
// every language.

#include <QString>

#include <algorithm>

// Cells a text takes in a terminal.
inline int textColumns(const QString& text)
{
    int n = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
            || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
            || (u >= 0xFFE0 && u <= 0xFFE6);
        n += wide ? 2 : 1;
    }
    return n;
}

// The text followed by spaces up to width cells (never cut).
inline QString paddedText(const QString& text, int width)
{
    return text + QString(std::max(0, width - textColumns(text)), QLatin1Char(' '));
}
