/*
 * Always returns a CPosixEventImp; the nothrow new yields null instead of throwing.
 */
#include "transport/PJFactory.h"

#include "transport/PosixEventImp.h"

#include <new>

CEventImp* CPJFactory::createEventImp()
{
    return new (std::nothrow) CPosixEventImp;
}
