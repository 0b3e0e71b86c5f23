#include "app/AppOptions.h"

bool hasAutoStartOption(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument.compare(QLatin1String("-r"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
