// CommandManager: construction and destruction, reply entry and events, time-outs, polling
// and the way out for built messages.

#include "engine/CommandManager.h"

#include "engine/ModelNameNotifyEvent.h"
#include "engine/VersionNotifyEvent.h"
#include "messages/BulkDump.h"
#include "messages/CommandIds.h"
#include "messages/ParameterChange.h"
#include "messages/Trace.h"
#include "platform/Com.h"
#include "transport/OutThread.h"
#include "transport/UsbBulkPortObserver.h"
#include "transport/UsbDriver.h"
#include "updatefile/UpdateFile.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <cmath>
#include <thread>

namespace {
// Time-outs and polling intervals are multiplied by this; only tests change it.
double g_timeScale = 1.0;

constexpr int kPortPollIntervalMs = 3000;
constexpr int kPortPollCount = 5;
constexpr int kModelNamePollIntervalMs = 1000;
constexpr int kModelNamePollCount = 6;
} // namespace

CommandManager::CommandManager(QObject* parent)
    : QObject(parent),
      m_updateFile(std::make_unique<UpdateFile>()),
      m_parameterChange(std::make_unique<ParameterChange>(this)),
      m_bulkDump(std::make_unique<BulkDump>(this)),
      m_observer(new UsbBulkPortObserver)
{
    kxcom::CoInitialize(nullptr);

    kxusb::IUsbDeviceManager* created = nullptr;
    const kxcom::HRESULT hr = kxcom::CoCreateInstance(
        kxusb::CLSID_UsbDeviceManager, nullptr, kxcom::CLSCTX_INPROC_SERVER | kxcom::CLSCTX_INPROC_HANDLER,
        kxusb::IID_IUsbDeviceManager, reinterpret_cast<void**>(&created));
    if (kxcom::FAILED(hr) || created == nullptr)
        return;

    void* queried = nullptr;
    const kxcom::HRESULT qhr = created->QueryInterface(kxusb::IID_IUsbDeviceManager, &queried);
    created->Release();
    if (kxcom::FAILED(qhr) || queried == nullptr)
        return;
    m_driver = static_cast<kxusb::IUsbDeviceManager*>(queried);

    m_observer->createReceiveThread(this);
    m_timer1.setSingleShot(true);
    m_timer2.setSingleShot(true);
    // The design's timers fire on the millisecond; coarse timers may drift by 5 %.
    m_timer1.setTimerType(Qt::PreciseTimer);
    m_timer2.setTimerType(Qt::PreciseTimer);
    connect(&m_timer1, &QTimer::timeout, this, &CommandManager::slotTimeOut1);
    connect(&m_timer2, &QTimer::timeout, this, &CommandManager::slotTimeOut2);
}

CommandManager::~CommandManager()
{
    try {
        disconnectPort();
        if (m_driver != nullptr) {
            m_driver->Release();
            m_driver = nullptr;
        }
        kxcom::CoUninitialize();
        m_bulkDump.reset();
        m_parameterChange.reset();
    } catch (...) {
        // Teardown goes on whatever a driver call threw.
    }
    m_areaProgressOffsets.clear();
    // The last reference stops the receive thread, so no reply reaches this object afterwards.
    if (m_observer != nullptr) {
        m_observer->Release();
        m_observer = nullptr;
    }
}

void CommandManager::setTimeScaleForTesting(double scale)
{
    g_timeScale = scale > 0.0 ? scale : 1.0;
}

int CommandManager::scaled(int milliseconds)
{
    if (g_timeScale == 1.0 || milliseconds <= 0)
        return milliseconds;
    return qMax(1, static_cast<int>(std::lround(milliseconds * g_timeScale)));
}

bool CommandManager::sendMessage(const std::vector<uchar>& message)
{
    if (!m_outThread)
        return false;
    return m_outThread->send(message);
}

// Receive thread. Decodes into locals only and hands everything over with the event, so the
// GUI thread never shares data with this thread.
void CommandManager::onReply(int cmdId, const uchar* data, int length)
{
    if (data == nullptr || length <= 0 || cmdId < 0 || cmdId > 14)
        return;
    quint8 status = 0;
    QList<VersionRecord> versions;
    bool wellFormed = false;
    if (!decodeReply(cmdId, data, length, &status, &versions, &wellFormed))
        return;
    if (!wellFormed) {
        // A reply of the wrong form tells nothing about the outcome; its time-out decides.
        KX40T_TRACE("  reply dropped : id=%d length=%d", cmdId, length);
        return;
    }
    NotifyEvent* event = nullptr;
    if (cmdId == eCmd_VersionNumber) {
        event = new VersionNotifyEvent(cmdId, status, std::move(versions));
    } else if (cmdId == eCmd_ModelName) {
        QString modelName;
        decodeModelNameReply(data, length, nullptr, &modelName);
        event = new ModelNameNotifyEvent(cmdId, status, std::move(modelName));
    } else {
        event = new NotifyEvent(cmdId, status);
    }
    { std::lock_guard<std::mutex> publish(m_replyHandoff); }
    QCoreApplication::postEvent(this, event);
    // The GUI thread is waiting for this reply; where it shares this thread's processor it
    // would otherwise run only once this thread sleeps. (A yield on the GUI thread after its
    // send was tried too: it let the capture's idle-priority writer in, costing up to half a
    // millisecond at p99.)
    std::this_thread::yield();
}

void CommandManager::customEvent(QEvent* event)
{
    { std::lock_guard<std::mutex> receive(m_replyHandoff); }
    if (event->type() != NotifyEvent::kType)
        return;
    const auto* notify = dynamic_cast<const NotifyEvent*>(event);
    if (notify == nullptr)
        return;
    const int cmdId = notify->cmdId();
    if (const auto* withVersions = dynamic_cast<const VersionNotifyEvent*>(notify))
        m_deviceVersions = withVersions->versions();
    if (const auto* named = dynamic_cast<const ModelNameNotifyEvent*>(notify)) {
        // Only an answer the handshake takes counts as the device's own word.
        if (notify->status() == 0 && acceptsResult(cmdId))
            m_deviceModelName = named->modelName();
    }

    // A reply the current process does not wait for (a stray or a very late one) must not
    // disarm the guard of the request that is outstanding, or the run would wait forever.
    if (!acceptsResult(cmdId)) {
        KX40T_TRACE("  reply ignored : id=%d process=%d", cmdId, m_currentProcess);
        return;
    }
    if (cmdId == eCmd_ModelName) {
        stopPolling();
    } else if (cmdId == eCmd_UpdateModeEntry) {
        KX40T_TRACE("  stopTimeOut2 : id=%d ", m_currentCommand);
        m_timeout2Command = 0;
        m_timer2.stop();
    } else {
        KX40T_TRACE("  stopTimeOut1 : id=%d", m_currentCommand);
        m_timeout1Command = 0;
        m_timer1.stop();
    }
    handleNotify(cmdId, notify->status());
    checkWaitIsGuarded();
}

void CommandManager::timerEvent(QTimerEvent* event)
{
    if (m_pollTimerId == 0 || event->timerId() != m_pollTimerId)
        return;
    int polled = 0;
    if (m_pollCommand == eCmd_ModelName) {
        issueRequest(eCmd_ModelName, 0, 0, 0);
        polled = eCmd_ModelName;
    } else if (m_pollCommand == eCmd_PortSearch) {
        issueRequest(eCmd_PortSearch, 0, 0, 0);
        polled = eCmd_PortSearch;
    }
    // A port found just now has ended this poll. In the update it has begun the model-name
    // polling, whose first request this tick counts; otherwise the version request it sent is
    // guarded by its own time-out, which an exhausted count must not stop.
    if (m_pollTimerId == 0) {
        checkWaitIsGuarded();
        return;
    }
    // After the request and everything it started.
    if (m_retryCount > 0)
        --m_retryCount;
    if (m_retryCount == 0) {
        m_timer1.stop();
        m_timer2.stop();
        stopPolling();
        handleNotify(polled, 255);
    }
    checkWaitIsGuarded();
}

void CommandManager::slotTimeOut1()
{
    KX40T_TRACE("slotTimeOut : %d\n", m_currentCommand);
    stopAllTimers();
    const int c = m_timeout1Command;
    if (c == 1 || (c >= 4 && c <= 10) || (c >= 12 && c <= 14))
        handleNotify(c, 255);
    checkWaitIsGuarded();
}

void CommandManager::slotTimeOut2()
{
    KX40T_TRACE("slotTimeOut2 : %d\n", m_currentCommand);
    stopAllTimers();
    if (m_timeout2Command == eCmd_UpdateModeEntry)
        handleNotify(eCmd_UpdateModeEntry, 255);
    checkWaitIsGuarded();
}

void CommandManager::armTimeOut1(int cmdId, int milliseconds)
{
    KX40T_TRACE("  startTimeOut1 : id=%d time=%d", m_currentCommand, milliseconds);
    m_timeout1Command = cmdId;
    if (m_timer1.isActive())
        m_timer1.stop();
    m_timer1.start(scaled(qMax(0, milliseconds)));
}

void CommandManager::armTimeOut2(int cmdId, int milliseconds)
{
    KX40T_TRACE("  startTimeOut2 : id=%d time=%d", m_currentCommand, milliseconds);
    m_timeout2Command = cmdId;
    if (m_timer2.isActive())
        m_timer2.stop();
    m_timer2.start(scaled(qMax(0, milliseconds)));
}

void CommandManager::startPortPolling()
{
    m_currentCommand = eCmd_PortSearch;
    m_pollCommand = eCmd_PortSearch;
    if (m_pollTimerId != 0)
        killTimer(m_pollTimerId);
    m_retryCount = kPortPollCount;
    m_pollTimerId = startTimer(scaled(kPortPollIntervalMs), Qt::PreciseTimer);
}

void CommandManager::startModelNamePolling()
{
    m_currentCommand = eCmd_ModelName;
    m_pollCommand = eCmd_ModelName;
    m_deviceModelName.clear();
    if (m_pollTimerId != 0)
        killTimer(m_pollTimerId);
    m_retryCount = kModelNamePollCount;
    m_pollTimerId = startTimer(scaled(kModelNamePollIntervalMs), Qt::PreciseTimer);
}

void CommandManager::stopPolling()
{
    m_pollCommand = 0;
    if (m_pollTimerId != 0)
        killTimer(m_pollTimerId);
    m_pollTimerId = 0;
}

// While a task runs the engine always waits for something; a wait with no time-out and no poll
// armed would never end, so it is reported as the failure of the request last issued.
void CommandManager::checkWaitIsGuarded()
{
    if (!m_taskRunning || m_timer1.isActive() || m_timer2.isActive() || m_pollTimerId != 0)
        return;
    KX40T_TRACE("  wait unguarded : process=%d command=%d", m_currentProcess, m_currentCommand);
    finishCommand(true, m_currentCommand > 0 ? m_currentCommand : eCmd_PortSearch);
}

void CommandManager::stopAllTimers()
{
    m_timer1.stop();
    m_timer2.stop();
    stopPolling();
}
