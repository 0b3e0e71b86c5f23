// The window and menu icon must read on dark panels as well as light ones: walking in from
// the edge of its shape, every scanline meets a pixel that stands out from the panel.

#include "resources/Resources.h"

#include <QColor>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Converts one sRGB component in 0..1 to linear light: dark values scale linearly and the rest
// follow the 2.4 power curve. 0 gives 0, and 1 gives 1.
double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance: a weighted sum of the linear channels, with green weighted most. White gives
// 1, and black gives 0.
double luminance(const QColor& c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Contrast ratio, from 1 for equal colours up to 21 for black on white: (1 + 0.05) / (0 + 0.05) =
// 21.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Blends a straight-alpha pixel over an opaque background. Alpha 0 yields the background itself,
// with contrast 1.
QColor over(QRgb pixel, const QColor& background)
{
    const double a = qAlpha(pixel) / 255.0;
    return QColor::fromRgbF(float(qRed(pixel) / 255.0 * a + background.redF() * (1 - a)),
                            float(qGreen(pixel) / 255.0 * a + background.greenF() * (1 - a)),
                            float(qBlue(pixel) / 255.0 * a + background.blueF() * (1 - a)));
}

} // namespace

class TestIcon : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kx40tInitResources(); }
    void edgesStandOut_data();
    void edgesStandOut();
};

void TestIcon::edgesStandOut_data()
{
    QTest::addColumn<QColor>("panel");
    QTest::newRow("dark panel") << QColor(0x1E, 0x1E, 0x1E);
    QTest::newRow("black panel") << QColor(0, 0, 0);
    QTest::newRow("light panel") << QColor(0xF6, 0xF5, 0xF4);
    QTest::newRow("white panel") << QColor(0xFF, 0xFF, 0xFF);
}

// An edge pixel is an opaque pixel (alpha at least 128) with at least one of its four neighbours
// transparent or outside the 128x128 image. For each edge pixel, every opaque pixel within a
// radius of kReach (dx² + dy² ≤ 9) is blended onto the panel, and the best contrast against the
// panel must reach kWanted.
void TestIcon::edgesStandOut()
{
    QFETCH(QColor, panel);
    const QImage icon = QImage(QStringLiteral(":/icon.png")).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), QSize(128, 128));
    constexpr int kReach = 3;     // how far from an edge pixel a contrasting one may lie
    constexpr double kWanted = 3; // the contrast asked of graphics against their background

    auto opaque = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < 128 && y < 128 && qAlpha(icon.pixel(x, y)) >= 128;
    };
    int edges = 0;
    QStringList faint;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            if (!opaque(x, y)
                || (opaque(x - 1, y) && opaque(x + 1, y) && opaque(x, y - 1) && opaque(x, y + 1)))
                continue;
            ++edges;
            double best = 0;
            for (int dy = -kReach; dy <= kReach; ++dy)
                for (int dx = -kReach; dx <= kReach; ++dx)
                    if (dx * dx + dy * dy <= kReach * kReach && opaque(x + dx, y + dy))
                        best = std::max(best, contrast(over(icon.pixel(x + dx, y + dy), panel), panel));
            if (best < kWanted)
                faint << QStringLiteral("(%1,%2)").arg(x).arg(y);
        }
    }
    // Guards against an empty or mostly transparent image passing because it has hardly any edges
    // to check.
    QVERIFY(edges > 200);
    // The message gives the count and lists at most the first 12 faint pixels.
    QVERIFY2(faint.isEmpty(), qPrintable(QStringLiteral("%1 of %2 edge pixels fade into the panel: %3")
                                             .arg(faint.size()).arg(edges).arg(faint.mid(0, 12).join(QLatin1Char(' ')))));
}

QTEST_GUILESS_MAIN(TestIcon)
#include "tst_icon.moc"
