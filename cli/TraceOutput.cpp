#include "cli/TraceOutput.h"

#include "messages/DeviceText.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace {

bool traceShown = false;  // written once before the event loop starts, read only afterwards

void writeMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if ((type == QtDebugMsg || type == QtInfoMsg) && !traceShown)
        return;
    // A trace line may quote what a device or a file said; the terminal must not act on it.
    const QByteArray text = shownOutputText(message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

} // namespace

void installTraceOutput(bool showTrace)
{
    traceShown = showTrace;
    // Off at the source too, so the engine does not format trace lines only to drop them.
    QLoggingCategory* category = QLoggingCategory::defaultCategory();
    if (category != nullptr) {
        category->setEnabled(QtDebugMsg, showTrace);
        category->setEnabled(QtInfoMsg, showTrace);
    }
    qInstallMessageHandler(writeMessage);
}
