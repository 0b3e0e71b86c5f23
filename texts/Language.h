#pragma once
// The language the front ends speak: chosen from the locale settings at start, English when
// the settings ask for none of the languages the program carries.

#include <QString>
#include <QStringList>

#include <functional>

// The languages with a translation, as file suffixes ("de", "zh_CN", ...).
QStringList translatedLanguages();

// The language to use for these locale settings (read through env: LC_ALL, LC_MESSAGES, LANG,
// LANGUAGE), one of available; empty for English. As gettext does, LANGUAGE lists preferences
// but counts only when the messages locale is not C or POSIX.
QString chooseLanguage(const std::function<QString(const char*)>& env, const QStringList& available);

// Installs the program's and Qt's own translations for the system's locale settings on the
// running application. Returns the language installed, empty for English.
QString installTranslations();
