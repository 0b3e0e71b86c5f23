// kx40t-mkicon OUT.png: draws the updater's 128x128 icon (an audio interface with a download
// arrow) so the build does not depend on a binary checked into the tree.

#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

QImage drawIcon()
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Interface body, with a light rim outside its dark outline so that the dark box still
    // stands out on a dark panel (on a light one the dark outline does).
    p.setPen(QPen(QColor(0xE4, 0xE8, 0xEE), 7));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(8, 56, 112, 56), 10, 10);
    QLinearGradient body(0, 52, 0, 112);
    body.setColorAt(0, QColor(0x4A, 0x50, 0x5C));
    body.setColorAt(1, QColor(0x23, 0x27, 0x2F));
    p.setPen(QPen(QColor(0x12, 0x14, 0x18), 2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(8, 56, 112, 56), 10, 10);

    // Two gain knobs with pointers
    for (const qreal x : {34.0, 62.0}) {
        p.setPen(QPen(QColor(0x0C, 0x0D, 0x10), 1.5));
        p.setBrush(QColor(0xB8, 0xBE, 0xC8));
        p.drawEllipse(QPointF(x, 80), 10, 10);
        p.setPen(QPen(QColor(0x20, 0x22, 0x28), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, 80), QPointF(x + 5, 73));
    }
    // Level meter
    const QColor meter[] = {QColor(0x3C, 0xD0, 0x70), QColor(0x3C, 0xD0, 0x70), QColor(0x3C, 0xD0, 0x70),
                            QColor(0xF0, 0xC0, 0x30), QColor(0xE8, 0x48, 0x3C)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        p.setBrush(meter[i]);
        p.drawRoundedRect(QRectF(84 + i * 6, 86 - i * 3, 4, 8 + i * 3), 1, 1);
    }
    // Jacks
    p.setBrush(QColor(0x0C, 0x0D, 0x10));
    for (const qreal x : {28.0, 48.0, 68.0})
        p.drawEllipse(QPointF(x, 102), 4, 4);

    // Download arrow
    QPainterPath arrow;
    arrow.moveTo(52, 6);
    arrow.lineTo(76, 6);
    arrow.lineTo(76, 30);
    arrow.lineTo(92, 30);
    arrow.lineTo(64, 58);
    arrow.lineTo(36, 30);
    arrow.lineTo(52, 30);
    arrow.closeSubpath();
    QLinearGradient green(0, 6, 0, 58);
    green.setColorAt(0, QColor(0x6E, 0xE0, 0x8C));
    green.setColorAt(1, QColor(0x1E, 0x9E, 0x4C));
    p.setPen(QPen(QColor(0xE4, 0xE8, 0xEE), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow); // light rim, as around the body
    p.setPen(QPen(QColor(0x10, 0x5A, 0x2A), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(green);
    p.drawPath(arrow);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 2) {
        err << "usage: kx40t-mkicon OUT.png\n";
        return 2;
    }
    const QString path = app.arguments().at(1);
    if (!drawIcon().save(path, "PNG")) {
        err << "kx40t-mkicon: cannot write " << path << '\n';
        return 1;
    }
    return 0;
}
