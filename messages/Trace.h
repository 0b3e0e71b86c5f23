#pragma once
// The debug trace: the exact texts go to qDebug, but only while the debug output is on. A
// front end that hides the trace switches the default category's debug output off, and then
// no trace text is formatted (nor its arguments worked out) on the per-block path.

#include <QLoggingCategory>
#include <QtDebug>

inline bool traceEnabled()
{
    // Without the category (at process exit) Qt prints, so the trace is on.
    const QLoggingCategory* category = QLoggingCategory::defaultCategory();
    return category == nullptr || category->isDebugEnabled();
}

#define KX40T_TRACE(...)           \
    do {                           \
        if (traceEnabled())        \
            qDebug(__VA_ARGS__);   \
    } while (false)
