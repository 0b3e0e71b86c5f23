#include "resources/Resources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE declares a function, so it must be used outside any namespace.
static void initKx40tResources()
{
    Q_INIT_RESOURCE(kx40t_resources);
}

void kx40tInitResources()
{
    initKx40tResources();
}
