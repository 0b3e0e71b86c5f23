#include "engine/ReturnWatch.h"

#include "engine/CommandManager.h"
#include "messages/CommandIds.h"
#include "messages/Trace.h"

ReturnWatch::ReturnWatch(CommandManager* engine, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
{
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &ReturnWatch::tryOnce);
    connect(m_engine, &CommandManager::commandDone, this,
            [this](bool error, int reqId, int*) { onCommandDone(error, reqId); });
}

void ReturnWatch::start()
{
    if (m_active)
        return;
    KX40T_TRACE("  the device is not back after its restart; watching for it");
    m_active = true;
    m_ending = false;
    m_clock.start();
    m_next.start(CommandManager::scaled(kTryIntervalMs));
}

void ReturnWatch::tryOnce()
{
    if (!m_active || m_ending)
        return;
    // Finds the port at once or reports that it did not; a found port gets a guarded version read.
    m_engine->startTask(eTask_ReadVersion);
}

void ReturnWatch::onCommandDone(bool error, int reqId)
{
    if (!m_active || m_ending)
        return;
    if (reqId == eCmd_PortSearch && !error)
        return; // the version read follows
    if (reqId == eCmd_VersionNumber && !error) {
        end(true);
        return;
    }
    if (reqId != eCmd_PortSearch && reqId != eCmd_VersionNumber)
        return;
    // Not there, or there but not answering yet: look again until the time is up.
    if (m_clock.elapsed() >= CommandManager::scaled(kWatchMs))
        end(false);
    else
        m_next.start(CommandManager::scaled(kTryIntervalMs));
}

void ReturnWatch::end(bool back)
{
    m_ending = true;
    m_next.stop();
    // Not from inside the engine's report: the receiver may close the window or delete the
    // engine, and every other receiver of this report must still see the watch active.
    QMetaObject::invokeMethod(
        this,
        [this, back] {
            m_active = false;
            m_ending = false;
            if (back)
                emit returned();
            else
                emit notReturned();
        },
        Qt::QueuedConnection);
}
