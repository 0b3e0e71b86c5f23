/*
 * Gives the window's area value labels a spoken name and a visibility of their own. markAreaValue
 * tags a label with a dynamic property, and installAreaValueAccessibility registers a factory for
 * Qt's accessibility lookup. That factory answers with AreaValueAccessible only for tagged labels
 * and leaves every other object to other factories. The interface speaks the label's accessible
 * name, as built by areaValueAccessibleName, or falls back to the text when no name is set, and it
 * reports the label as invisible while its text is empty.
 */
#include "app/UpdaterDlgAccessible.h"

#include "texts/UserTexts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>

namespace {

const char* const kAreaValueProperty = "kx40tAreaValue";

QString lookup(const char* source)
{
    // Uses the same "UpdaterDlg" context in which the QT_TRANSLATE_NOOP sources are marked, so
    // those strings are found in the translations.
    return QCoreApplication::translate("UpdaterDlg", source);
}

// A value label without text is an unused row: nothing to read, so not shown to a reader.
// Blinking changes only its colour, so it never leaves the tree while in use.
class AreaValueAccessible : public QAccessibleWidget {
public:
    explicit AreaValueAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? label()->text() : name;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (label()->text().isEmpty())
            s.invisible = true;
        return s;
    }

private:
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
};

QAccessibleInterface* areaValueFactory(const QString&, QObject* object)
{
    auto* label = qobject_cast<QLabel*>(object);
    // Objects that are not labels, or that lack the property, get nullptr, so Qt falls back to its
    // other factories.
    if (label && label->property(kAreaValueProperty).toBool())
        return new AreaValueAccessible(label);
    return nullptr;
}

} // namespace

QString areaValueAccessibleName(const QString& caption, const QString& valueText)
{
    QString text = valueText;
    if (text.isEmpty())
        return QString();
    // Value texts begin with ": ". For example, ": V1.00 -> V2.00" followed by the updating suffix
    // splits into device "V1.00" and image "V2.00", and gives the "being updated to" form.
    if (text.startsWith(QLatin1String(": ")))
        text.remove(0, 2);

    const QString updating = shownMessage(10);
    const QString updated = shownMessage(11);
    const char* change = QT_TRANSLATE_NOOP("UpdaterDlg", "%1, will be updated to %2");
    if (text.endsWith(updating)) {
        text.chop(updating.size());
        change = QT_TRANSLATE_NOOP("UpdaterDlg", "%1, being updated to %2");
    } else if (text.endsWith(updated)) {
        text.chop(updated.size());
        change = QT_TRANSLATE_NOOP("UpdaterDlg", "%1, updated to %2");
    }

    const qsizetype arrow = text.indexOf(QLatin1String(" -> "));
    const QString device = (arrow < 0 ? text : text.left(arrow)).trimmed();
    const QString image = arrow < 0 ? QString() : text.mid(arrow + 4).trimmed();

    QString name = device.isEmpty() ? lookup(QT_TRANSLATE_NOOP("UpdaterDlg", "%1 has no firmware version")).arg(caption)
                                    : lookup(QT_TRANSLATE_NOOP("UpdaterDlg", "%1 version %2")).arg(caption, device);
    if (!image.isEmpty())
        name = lookup(change).arg(name, image);
    return name;
}

void installAreaValueAccessibility()
{
    // After the first call, repeated calls return at once, so the factory is registered only once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(areaValueFactory);
}

void markAreaValue(QWidget* label)
{
    label->setProperty(kAreaValueProperty, true);
}
