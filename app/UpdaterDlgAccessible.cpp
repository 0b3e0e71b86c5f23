#include "app/UpdaterDlgAccessible.h"

#include "texts/UserTexts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace {

const char* const kAreaValueProperty = "kx40tAreaValue";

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
    if (text.startsWith(QLatin1String(": ")))
        text.remove(0, 2);

    const QString updating = QString::fromUtf8(messageTable[10]);
    const QString updated = QString::fromUtf8(messageTable[11]);
    QString change = QStringLiteral("will be updated to");
    if (text.endsWith(updating)) {
        text.chop(updating.size());
        change = QStringLiteral("being updated to");
    } else if (text.endsWith(updated)) {
        text.chop(updated.size());
        change = QStringLiteral("updated to");
    }

    const qsizetype arrow = text.indexOf(QLatin1String(" -> "));
    const QString device = (arrow < 0 ? text : text.left(arrow)).trimmed();
    const QString image = arrow < 0 ? QString() : text.mid(arrow + 4).trimmed();

    QString name = device.isEmpty() ? caption + QStringLiteral(" has no firmware version")
                                    : caption + QStringLiteral(" version ") + device;
    if (!image.isEmpty())
        name += QStringLiteral(", ") + change + QLatin1Char(' ') + image;
    return name;
}

void installAreaValueAccessibility()
{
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
