#include "translations/TranslationResources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE declares a function, so it must be used outside any namespace.
static void initTranslationResources()
{
    Q_INIT_RESOURCE(kx40t_translations_translations);
}

// Registers the embedded .qm files for builds that drop unused objects; harmless twice.
void kx40tInitTranslations()
{
    initTranslationResources();
}
