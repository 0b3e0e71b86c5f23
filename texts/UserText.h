#pragma once
// A text for the user that keeps both of its forms: the English source, which files and
// machine-read output keep, and the form in the user's language, which people read. The
// identifier names the text for scripts, whatever its wording.

#include <QCoreApplication>
#include <QList>
#include <QLocale>
#include <QString>

#include <algorithm>

// The locale numbers are written in for the user: the system's, without group separators
// (counts and rates in a status line read better without them, and stay as English has them).
inline QLocale shownLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

class UserText {
public:
    UserText() = default;
    // A text that is not looked up: a device's own words, a path, a text already in its
    // final form.
    UserText(const QString& text) : english_(text) {}
    // A source text marked for translation under context, with a stable identifier.
    UserText(const char* context, const char* source, const char* id = nullptr)
        : context_(context)
        , source_(source)
        , english_(QString::fromUtf8(source))
        , id_(id ? QString::fromLatin1(id) : QString())
    {
    }

    // Fills the next %n place holder. Words are the same in both forms; numbers follow the
    // user's locale in the translated form only.
    UserText& arg(const QString& value)
    {
        args_.append({value, value});
        return *this;
    }
    UserText& arg(const UserText& value)
    {
        args_.append({value.english(), value.translated()});
        return *this;
    }
    UserText& arg(qint64 value)
    {
        args_.append({QString::number(value), shownLocale().toString(value)});
        return *this;
    }
    UserText& arg(int value) { return arg(qint64(value)); }

    // A text whose two forms are already known: an English text another run wrote, and the
    // form it was found to have in the user's language.
    static UserText inBothForms(const QString& english, const QString& shown, const QString& id = QString())
    {
        UserText text(english);
        text.shown_ = shown;
        text.hasShown_ = true;
        text.id_ = id;
        return text;
    }

    QString english() const { return filled(english_, false); }
    QString translated() const
    {
        if (hasShown_)
            return filled(shown_, true);
        return filled(source_ ? QCoreApplication::translate(context_, source_) : english_, true);
    }
    QString id() const { return id_; }
    UserText& withId(const char* id)
    {
        id_ = QString::fromLatin1(id);
        return *this;
    }
    bool isEmpty() const { return english_.isEmpty(); }

private:
    struct Arg {
        QString english;
        QString translated;
    };

    // Every place holder at once, numbered as QString::arg numbers them, so a value that
    // itself holds "%2" (a path, a device's words) stays as it is.
    QString filled(const QString& text, bool translatedForm) const
    {
        if (args_.isEmpty())
            return text;
        QList<int> numbers;
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('%') && text.at(i + 1).isDigit()) {
                const int n = text.at(i + 1).digitValue();
                if (n > 0 && !numbers.contains(n))
                    numbers.append(n);
            }
        }
        std::sort(numbers.begin(), numbers.end());
        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype rank = i + 1 < text.size() && text.at(i) == QLatin1Char('%') && text.at(i + 1).isDigit()
                ? numbers.indexOf(text.at(i + 1).digitValue())
                : -1;
            if (rank >= 0 && rank < args_.size()) {
                out += translatedForm ? args_.at(rank).translated : args_.at(rank).english;
                ++i;
            } else {
                out += text.at(i);
            }
        }
        return out;
    }

    const char* context_ = nullptr;
    const char* source_ = nullptr;
    QString english_;
    QString shown_;
    bool hasShown_ = false;
    QString id_;
    QList<Arg> args_;
};
