#include "app/AboutText.h"

#include "texts/UserTexts.h"

QString aboutTitle()
{
    return QStringLiteral("About ") + QString::fromUtf8(windowTitleText);
}

QString aboutText(const QString& notice)
{
    QString text = QString::fromUtf8(windowTitleText) + QStringLiteral(" Version ")
        + QString::fromUtf8(versionText) + QStringLiteral("\n\n");
    QString body = notice;
    const qsizetype stop = body.indexOf(QLatin1Char('.'));
    if (stop >= 0)
        body.insert(stop + 1, QStringLiteral("\n\n"));
    return text + body;
}
