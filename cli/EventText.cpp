#include "cli/EventText.h"

#include "cli/CliTexts.h"
#include "texts/DeviceAdvice.h"
#include "texts/RequestNames.h"
#include "texts/UserTexts.h"

#include <QRegularExpression>

#include <vector>

namespace {

const char unitCrashedSource[] = QT_TRANSLATE_NOOP("CommandLine", "the run for this KX40T crashed");
const char unitNotStartedSource[] = QT_TRANSLATE_NOOP("CommandLine", "the run for this KX40T did not start: %1");
const char unitNoResultSource[] =
    QT_TRANSLATE_NOOP("CommandLine", "the run for this KX40T ended with exit code %1 and no result");

// A value that names a request; a value that lists texts without identifier, "; " between them.
const char requestValue[] = "request";
const char listValue[] = "list";

// One way a text with an identifier can be worded: its parts, each a marked source, joined
// by line ends. nested says per place holder (%1, %2) what its value holds: another text of
// that identifier ("" for one without), a request's name, a list, or (nullptr) words to keep.
struct Form {
    const char* id;
    std::vector<std::pair<const char*, const char*>> parts;  // context, source
    std::vector<const char*> nested = {};
};

const std::vector<Form>& forms()
{
    static const std::vector<Form> all = [] {
        std::vector<Form> list;
        for (int i = 0; i < messageTableSize; ++i) {
            if (messageIds[i][0] != '\0')
                list.push_back({messageIds[i], {{userTextsContext, messageTable[i]}}});
        }
        list.push_back({"waiting-for-return", {{userTextsContext, notBackYetText}}});
        list.push_back({"not-back", {{userTextsContext, notBackText}}});
        list.push_back({"on-battery", {{userTextsContext, onBatteryText}}});
        list.push_back({"low-battery", {{userTextsContext, lowBatteryText}}});
        list.push_back({"in-use", {{userTextsContext, inUseCause}, {userTextsContext, inUseRemedy}}});
        // The remedy depends on the computer the unit's run found; each is known.
        for (const char* remedy : {noRuleRemedy, elsewhereRemedy, notYetRemedy, unknownSeatRemedy})
            list.push_back({"no-permission", {{userTextsContext, noPermissionCause}, {userTextsContext, remedy}}});
        list.push_back({"update-stopped", {{commandLineContext, updateStoppedText}}});
        list.push_back({"unfinished-earlier-update", {{commandLineContext, unfinishedEarlierText}}});
        list.push_back({"completing-earlier-update", {{commandLineContext, completingEarlierText}}});
        list.push_back({"update-available", {{commandLineContext, updateAvailableText}}});
        list.push_back({"low-battery-ignored", {{commandLineContext, lowBatteryIgnoredText}}, {"low-battery"}});
        // The details of an ending; the longer wording first, as the shorter one ends in its words.
        list.push_back({"", {{commandLineContext, stepFailedBecauseText}}, {requestValue, ""}});
        list.push_back({"", {{commandLineContext, stepFailedText}}, {requestValue}});
        list.push_back({"", {{commandLineContext, notFoundAgainText}}});
        list.push_back({"", {{commandLineContext, afterRestartText}}, {listValue}});
        list.push_back({"", {{commandLineContext, areaNotReportedText}}});
        list.push_back({"", {{commandLineContext, areaReportsText}}});
        list.push_back({"", {{commandLineContext, notBackDetailText}}});
        list.push_back({"", {{commandLineContext, stoppedBySignalText}}});
        list.push_back({"", {{commandLineContext, interruptedBySignalText}}});
        list.push_back({"", {{commandLineContext, unitCrashedSource}}});
        list.push_back({"", {{commandLineContext, unitNotStartedSource}}});
        list.push_back({"", {{commandLineContext, unitNoResultSource}}});
        return list;
    }();
    return all;
}

QString joined(const Form& form, bool translated)
{
    QStringList parts;
    for (const auto& [context, source] : form.parts)
        parts.append(translated ? QCoreApplication::translate(context, source) : QString::fromUtf8(source));
    return parts.join(QLatin1Char('\n'));
}

// The values of the place holders (by their number) when english is this form's English
// wording; false when it is not.
bool valuesIn(const QString& source, const QString& english, QMap<int, QString>* values)
{
    static const QRegularExpression placeHolder(QStringLiteral("%(\\d)"));
    QString pattern = QStringLiteral("^");
    QList<int> numbers;
    qsizetype at = 0;
    for (auto it = placeHolder.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        pattern += QRegularExpression::escape(source.mid(at, m.capturedStart() - at));
        const int n = m.captured(1).toInt();
        const qsizetype seen = numbers.indexOf(n);
        // The same value again: it must be the same text there too.
        pattern += seen >= 0 ? QStringLiteral("\\%1").arg(seen + 1) : QStringLiteral("(.*?)");
        if (seen < 0)
            numbers.append(n);
        at = m.capturedEnd();
    }
    pattern += QRegularExpression::escape(source.mid(at)) + QStringLiteral("$");
    const QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(english);
    if (!m.hasMatch())
        return false;
    for (qsizetype i = 0; i < numbers.size(); ++i)
        values->insert(numbers.at(i), m.captured(int(i) + 1));
    return true;
}

// Counts in the locale's digits, as the run itself would have shown them; other values as they are.
QString shownValue(const QString& value)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,15}$"));
    return digits.match(value).hasMatch() ? shownLocale().toString(value.toLongLong()) : value;
}

QString fill(const QString& translated, const QMap<int, QString>& values)
{
    QString out;
    for (qsizetype i = 0; i < translated.size(); ++i) {
        if (translated.at(i) == QLatin1Char('%') && i + 1 < translated.size() && translated.at(i + 1).isDigit()
            && values.contains(translated.at(i + 1).digitValue())) {
            out += values.value(translated.at(i + 1).digitValue());
            ++i;
        } else {
            out += translated.at(i);
        }
    }
    return out;
}

QString shownRequestName(const QString& english)
{
    for (int cmdId = eCmd_VersionNumber; cmdId <= eCmd_SectorUpdate; ++cmdId) {
        const UserText name = requestText(cmdId);
        if (name.english() == english)
            return name.translated();
    }
    return english;
}

QString shownList(const QString& english)
{
    QStringList items = english.split(QStringLiteral("; "));
    for (QString& item : items)
        item = shownEventText(QString(), item);
    return items.join(QStringLiteral("; "));
}

} // namespace

QString shownEventText(const QString& id, const QString& english)
{
    if (english.isEmpty())
        return english;
    for (const Form& form : forms()) {
        if (id != QLatin1String(form.id))
            continue;
        QMap<int, QString> values;
        if (!valuesIn(joined(form, false), english, &values))
            continue;
        for (auto it = values.begin(); it != values.end(); ++it) {
            const size_t slot = size_t(it.key() - 1);
            const char* nested = slot < form.nested.size() ? form.nested[slot] : nullptr;
            if (!nested)
                it.value() = shownValue(it.value());
            else if (nested == requestValue)
                it.value() = shownRequestName(it.value());
            else if (nested == listValue)
                it.value() = shownList(it.value());
            else
                it.value() = shownEventText(QLatin1String(nested), it.value());
        }
        return fill(joined(form, true), values);
    }
    return english;
}

QString unitCrashedText()
{
    return QString::fromLatin1(unitCrashedSource);
}

QString unitNotStartedText(const QString& why)
{
    return QString::fromLatin1(unitNotStartedSource).arg(why);
}

QString unitNoResultText(int exitCode)
{
    return QString::fromLatin1(unitNoResultSource).arg(exitCode);
}
