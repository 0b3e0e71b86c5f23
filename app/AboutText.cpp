/*
 * Builds the About box texts from the built-in window title and version, translated under the
 * UpdaterDlg context, with the notice split into two paragraphs.
 */
#include "app/AboutText.h"

#include "texts/UserTexts.h"

#include <QCoreApplication>

namespace {

QString lookup(const char* source)
{
    return QCoreApplication::translate("UpdaterDlg", source);
}

} // namespace

QString aboutTitle()
{
    return lookup(QT_TRANSLATE_NOOP("UpdaterDlg", "About %1")).arg(QString::fromUtf8(windowTitleText));
}

QString aboutText(const QString& notice)
{
    QString text = lookup(QT_TRANSLATE_NOOP("UpdaterDlg", "%1 Version %2"))
                       .arg(QString::fromUtf8(windowTitleText), QString::fromUtf8(versionText))
        + QStringLiteral("\n\n");
    QString body = notice;
    const qsizetype stop = body.indexOf(QLatin1Char('.'));
    // For "A. B. C." only the first stop gets the blank line, giving "A.", a blank line, then " B.
    // C.".
    if (stop >= 0)
        body.insert(stop + 1, QStringLiteral("\n\n"));
    return text + body;
}
