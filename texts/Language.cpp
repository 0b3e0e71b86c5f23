#include "texts/Language.h"

#include "translations/TranslationResources.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

namespace {

// A locale name without its encoding and modifier: "de_DE.UTF-8@euro" -> "de_DE".
QString bareLocale(QString name)
{
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        name.truncate(cut);
    return name.replace(QLatin1Char('-'), QLatin1Char('_'));
}

bool isEnglishOrPlain(const QString& name)
{
    return name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX")
        || name.startsWith(QLatin1String("en_")) || name == QLatin1String("en");
}

// The available language for one preference; empty when none serves it.
QString match(const QString& preference, const QStringList& available)
{
    if (available.contains(preference))
        return preference;
    const QString language = preference.section(QLatin1Char('_'), 0, 0);
    // Portuguese readers share one translation; Chinese only where the simplified script is used.
    if (language == QLatin1String("pt") && available.contains(QLatin1String("pt_BR")))
        return QStringLiteral("pt_BR");
    if ((preference == QLatin1String("zh") || preference == QLatin1String("zh_SG"))
        && available.contains(QLatin1String("zh_CN")))
        return QStringLiteral("zh_CN");
    if (language != QLatin1String("zh") && available.contains(language))
        return language;
    return QString();
}

} // namespace

QStringList translatedLanguages()
{
    return {QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("es"), QStringLiteral("it"),
            QStringLiteral("ja"), QStringLiteral("zh_CN"), QStringLiteral("ko"), QStringLiteral("pt_BR")};
}

QString chooseLanguage(const std::function<QString(const char*)>& env, const QStringList& available)
{
    QString messages;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = env(name);
        if (!messages.isEmpty())
            break;
    }
    const QString locale = bareLocale(messages);
    if (locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX"))
        return QString();
    QStringList preferences = env("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    preferences.append(locale);
    for (const QString& preference : preferences) {
        const QString bare = bareLocale(preference);
        if (isEnglishOrPlain(bare))
            return QString();
        const QString found = match(bare, available);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

QString installTranslations()
{
    kx40tInitTranslations();
    const QString language =
        chooseLanguage([](const char* name) { return qEnvironmentVariable(name); }, translatedLanguages());
    if (language.isEmpty())
        return QString();
    // Owned by the application for the rest of the run.
    auto* own = new QTranslator(QCoreApplication::instance());
    if (!own->load(QStringLiteral(":/i18n/kx40t_%1.qm").arg(language))) {
        delete own;
        return QString();
    }
    QCoreApplication::installTranslator(own);
    // Qt's own texts (standard buttons, the option parser's) in the same language; a system
    // without Qt's translations still gets ours.
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(QStringLiteral("qtbase_%1").arg(language), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return language;
}
