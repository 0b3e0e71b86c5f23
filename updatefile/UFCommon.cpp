/*
 * Creates and destroys the file-header data holder without a Qt parent.
 */
#include "updatefile/UFCommon.h"

UFCommon::UFCommon()
    : QObject(nullptr)
{
}

UFCommon::~UFCommon() = default;
