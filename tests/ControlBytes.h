#pragma once
// Finds what a terminal would act on in a program's output: the check behind every test that
// device text reaches the user as data only.

#include <QByteArray>
#include <QString>
#include <QtTest>

// The first byte a terminal would act on: a C0 control other than the line feed, DEL, or a C1
// control (U+0080 to U+009F, C2 80 to C2 9F in UTF-8). -1 when there is none.
inline int firstControl(const QByteArray& output)
{
    for (int i = 0; i < output.size(); ++i) {
        const uchar b = uchar(output[i]);
        if ((b < 0x20 && b != '\n') || b == 0x7F)
            return i;
        if (b == 0xC2 && i + 1 < output.size() && uchar(output[i + 1]) >= 0x80 && uchar(output[i + 1]) <= 0x9F)
            return i;
    }
    return -1;
}

// The first byte above 0x7F, -1 when the output is 7-bit.
inline int firstEightBit(const QByteArray& output)
{
    for (int i = 0; i < output.size(); ++i) {
        if (uchar(output[i]) > 0x7F)
            return i;
    }
    return -1;
}

#define VERIFY_NO_CONTROL(output)                                                                                   \
    QVERIFY2(firstControl(output) < 0, qPrintable(QStringLiteral("control at %1 in: %2")                            \
                                                      .arg(firstControl(output))                                    \
                                                      .arg(QString::fromLatin1((output).toHex(' ')))))

#define VERIFY_SEVEN_BIT(output)                                                                                    \
    QVERIFY2(firstEightBit(output) < 0, qPrintable(QStringLiteral("8-bit byte at %1 in: %2")                        \
                                                       .arg(firstEightBit(output))                                  \
                                                       .arg(QString::fromLatin1((output).toHex(' ')))))
