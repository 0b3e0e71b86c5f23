/*
 * Turns device text into a display form. shownDeviceText makes one field printable ASCII through
 * escapes and may cut it, while shownOutputText escapes only what cannot be shown in a whole
 * message. Both walk the text code point by code point through nextCodePoint and share one escape
 * form.
 */
#include "messages/DeviceText.h"

#include <QChar>
#include <QLatin1String>

namespace {

// The code point at *i (a surrogate pair taken whole, a lone surrogate as itself); moves *i on.
char32_t nextCodePoint(QStringView text, qsizetype* i)
{
    const QChar c = text[*i];
    ++*i;
    if (c.isHighSurrogate() && *i < text.size() && text[*i].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[(*i)++]);
    return c.unicode();
}

QString escaped(char32_t c)
{
    // The escape width follows the range: \x with two hex digits below U+0100, four digits in the
    // basic plane, eight above it.
    if (c < 0x100)
        return QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    if (c < 0x10000)
        return QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    return QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
}

bool printableAscii(char32_t c)
{
    return c >= 0x20 && c < 0x7F;
}

} // namespace

QString shownDeviceText(QStringView text, int limit)
{
    QString shown;
    shown.reserve(text.size());
    // Where the shown form may end so that the cut mark still fits within the limit.
    const int markLength = int(sizeof kShownTextCutMark) - 1;
    qsizetype lastFit = 0;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, &i);
        if (c == U'\\')
            shown += QLatin1String("\\\\");
        else if (printableAscii(c))
            shown += QChar(char16_t(c));
        else
            shown += escaped(c);
        // lastFit keeps the longest shown prefix that still leaves room for the three-character
        // mark. With limit 64 that is at most 61 characters, so cutting back to it and adding the
        // mark gives 64 or fewer, never splitting an escape.
        if (limit > 0 && shown.size() <= limit - markLength)
            lastFit = shown.size();
        if (limit > 0 && shown.size() > limit) {
            shown.truncate(lastFit);
            shown += QLatin1String(kShownTextCutMark);
            return shown;
        }
    }
    return shown;
}

QString shownOutputText(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype start = i;
        const char32_t c = nextCodePoint(text, &i);
        if (c == U'\n' || (c < 0x80 ? printableAscii(c) : QChar::isPrint(c)))
            shown += text.mid(start, i - start);
        else
            shown += escaped(c);
    }
    return shown;
}
