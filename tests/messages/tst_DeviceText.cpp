// Device text as it is shown: escapes for whatever is not printable, the cut of long fields,
// and the guard for whole output lines.
#include <QRandomGenerator>
#include <QtTest>

#include "messages/DeviceText.h"

namespace {

// Every character a terminal shows as itself: the shown form of a device field holds no other.
bool printableAscii(const QString& text)
{
    // Accepts only code units 0x20 through 0x7E, so tab, newline, DEL and every unit above ASCII
    // fail, while an empty string passes.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

// Builds the string one raw UTF-16 unit at a time, so rows can hold NUL, C1 controls and lone
// surrogates exactly as written.
QString chars(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t u : units)
        s += QChar(u);
    return s;
}

} // namespace

class TestDeviceText : public QObject {
    Q_OBJECT
private slots:
    void shownField_data();
    void shownField();
    void shownFieldIsAlwaysPrintableAndShort();
    void shownOutput_data();
    void shownOutput();
};

void TestDeviceText::shownField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("shown");

    // The cut rows are built from this value, so they follow it, while the other rows are far
    // shorter than any cut.
    const int limit = kShownDeviceTextLimit;
    QTest::newRow("plain version") << QStringLiteral("V1.00 ") << limit << QStringLiteral("V1.00 ");
    QTest::newRow("empty") << QString() << limit << QString();
    // Each unit that is not printable ASCII becomes \x and two lowercase hex digits, so ESC turns
    // into four printable characters and the rest of the sequence stays as plain text.
    QTest::newRow("screen wiped") << QStringLiteral("\x1b[2J") << limit << QStringLiteral("\\x1b[2J");
    QTest::newRow("clipboard written") << QStringLiteral("\x1b]52;c;aGk=\a") << limit
                                       << QStringLiteral("\\x1b]52;c;aGk=\\x07");
    QTest::newRow("hidden link") << QStringLiteral("\x1b]8;;http://x\x1b\\ok") << limit
                                 << QStringLiteral("\\x1b]8;;http://x\\x1b\\\\ok");
    QTest::newRow("line breaks") << QStringLiteral("A\r\nB\tC") << limit << QStringLiteral("A\\x0d\\x0aB\\x09C");
    QTest::newRow("NUL and DEL") << chars({u'A', 0, 0x7F}) << limit << QStringLiteral("A\\x00\\x7f");
    // Without the doubling, input that already spells \x1b could not be told from a real ESC; here
    // a, backslash, x1b shows as a\\x1b.
    QTest::newRow("backslash doubled, so escapes read back") << QStringLiteral("a\\x1b") << limit
                                                             << QStringLiteral("a\\\\x1b");
    // Units from 0x80 to 0xFF, C1 controls and Latin-1 letters alike, take the same two-digit form
    // as the C0 controls.
    QTest::newRow("8-bit control CSI") << chars({0x9B, u'2', u'J'}) << limit << QStringLiteral("\\x9b2J");
    QTest::newRow("Latin-1 letter") << chars({u'B', u'O', 0xE9, u'T'}) << limit << QStringLiteral("BO\\xe9T");
    QTest::newRow("bidirectional override") << chars({0x202E, u'1', u'V'}) << limit
                                            << QStringLiteral("\\u202e1V");
    // A valid surrogate pair is joined into one code point, here 0x1F600, and written as \U with
    // eight hex digits; a lone surrogate falls back to the four-digit form.
    QTest::newRow("outside the basic plane") << chars({0xD83D, 0xDE00}) << limit << QStringLiteral("\\U0001f600");
    QTest::newRow("lone surrogate") << chars({u'x', 0xD800, u'y'}) << limit << QStringLiteral("x\\ud800y");
    QTest::newRow("exactly the limit stays whole") << QString(limit, QLatin1Char('A')) << limit
                                                   << QString(limit, QLatin1Char('A'));
    // With limit L, L + 1 characters become L - 3 and the three-dot mark, exactly L. In the next
    // row the full form is 8 A plus three four-character escapes, 20 characters, and 16 - 3 = 13
    // are left before the mark: one escape fits (12), the next would end at 16, so it goes whole,
    // giving 15.
    QTest::newRow("one over the limit is cut with the mark")
        << QString(limit + 1, QLatin1Char('A')) << limit << QString(limit - 3, QLatin1Char('A')) + QStringLiteral("...");
    // The escape that would cross the mark's place goes whole.
    QTest::newRow("cut never splits an escape")
        << QString(8, QLatin1Char('A')) + QStringLiteral("\x1b\x1b\x1b") << 16
        << QString(8, QLatin1Char('A')) + QStringLiteral("\\x1b...");
    // A limit of 0 turns the cut off: 200 ESC units show as 800 characters.
    QTest::newRow("no limit") << QString(200, QLatin1Char('\x1b')) << 0 << QStringLiteral("\\x1b").repeated(200);
}

void TestDeviceText::shownField()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, shown);
    QCOMPARE(shownDeviceText(text, limit), shown);
}

// Whatever a device sends, the shown form is printable ASCII and within the limit.
void TestDeviceText::shownFieldIsAlwaysPrintableAndShort()
{
    // The fixed seed gives the same 2000 inputs on every run, so a failure can be replayed.
    QRandomGenerator gen(2512);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int length = int(gen.bounded(100));
        for (int i = 0; i < length; ++i) {
            // Mostly the low code points where the controls are, some anywhere in UTF-16.
            const quint32 unit = gen.bounded(4) == 0 ? gen.bounded(0x10000) : gen.bounded(0x100);
            text += QChar(char16_t(unit));
        }
        // Limits run from 4 to 83, never 0; even the smallest leaves one character beside the
        // three-dot mark.
        const int limit = 4 + int(gen.bounded(80));
        const QString shown = shownDeviceText(text, limit);
        QVERIFY2(printableAscii(shown), qPrintable(shown));
        QVERIFY2(shown.size() <= limit, qPrintable(shown));
        // Limit 0 gives the uncut form, so the mark must appear exactly when that form is longer
        // than the limit; comparing against the uncut form keeps an input that itself ends in
        // three dots from counting as cut.
        QCOMPARE(shown.endsWith(QLatin1String("...")) && shown != shownDeviceText(text, 0),
                 shownDeviceText(text, 0).size() > limit);
    }
}

// Whole output lines follow other rules than fields: no length cut, newline and printable
// non-ASCII letters kept, backslash left single; only other controls, DEL, C1 units, the
// bidirectional override and lone surrogates are escaped.
void TestDeviceText::shownOutput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("message with line breaks stays")
        << QStringLiteral("Error: Update failed.\nPlease check") << QStringLiteral("Error: Update failed.\nPlease check");
    QTest::newRow("quoted escape sequence") << QStringLiteral("after the restart: MAIN reports \x1b[1A\x1b[2K")
                                            << QStringLiteral("after the restart: MAIN reports \\x1b[1A\\x1b[2K");
    QTest::newRow("carriage return and tab") << QStringLiteral("a\rb\tc") << QStringLiteral("a\\x0db\\x09c");
    // C1 units such as 0x85 and 0x9B are escaped even though they lie above ASCII, while the
    // letters in the next row stay.
    QTest::newRow("DEL and 8-bit controls") << chars({0x7F, 0x85, 0x9B, u'm'}) << QStringLiteral("\\x7f\\x85\\x9bm");
    QTest::newRow("printable letters stay") << chars({u'J', u'o', u's', 0xE9, u' ', 0x00C5}) << chars({u'J', u'o', u's', 0xE9, u' ', 0x00C5});
    QTest::newRow("bidirectional override") << chars({u'a', 0x202E, u'b'}) << QStringLiteral("a\\u202eb");
    // A valid pair stays as its two units; only a lone half is escaped, as the next row shows.
    QTest::newRow("emoji stays") << chars({0xD83D, 0xDE00}) << chars({0xD83D, 0xDE00});
    QTest::newRow("lone surrogate") << chars({0xDC00}) << QStringLiteral("\\udc00");
    // The backslash passes through unchanged, neither doubled nor read as the start of an escape.
    QTest::newRow("backslash stays single") << QStringLiteral("C:\\x") << QStringLiteral("C:\\x");
}

void TestDeviceText::shownOutput()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(shownOutputText(text), shown);
}

QTEST_GUILESS_MAIN(TestDeviceText)
#include "tst_DeviceText.moc"
