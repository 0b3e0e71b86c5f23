#pragma once
// The one place that picks the event implementation of the platform.

#include "transport/EventImp.h"

class CPJFactory {
public:
    // A new, not yet created event implementation owned by the caller; null when out of memory.
    CEventImp* createEventImp();
};
