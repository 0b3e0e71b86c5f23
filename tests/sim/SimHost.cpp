/*
 * Connects a test host to a simulated device through the driver's COM-style interfaces and turns
 * what the device delivers into whole messages. RecordingObserver is called from the driver side,
 * stores delivered blocks and send completions under one mutex, and wakes waiters through a
 * condition variable. SimHost reads copies of those lists from the test thread. connect must
 * succeed before sendMessage sends anything. nextMessage feeds each unseen delivery through the
 * splitter in arrival order, so a message split across transfers comes out whole. replyCommand and
 * replyStatus classify device replies for the tests.
 */
#include "SimHost.h"

#include "drivers/sim/SimDriver.h"
#include "messages/CommandIds.h"
#include "messages/MessageLayout.h"
#include "messages/ReplyDecoders.h"
#include "messages/SysexCodec.h"

#include <chrono>
#include <cstring>

kxcom::HRESULT RecordingObserver::QueryInterface(const kxcom::IID& iid, void** object)
{
    // Only the bulk-port observer IID is offered as this object's own interface.
    return queryOwnInterface(iid, kxusb::IID_IUsbBulkPortObserver, object);
}

kxcom::HRESULT RecordingObserver::onPortEvent(std::uint32_t, std::uint32_t code, void* param, void* extra)
{
    // Every calling thread is recorded, even for an event that then fails, so calledOn sees every
    // thread that reached the observer.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_threads.insert(std::this_thread::get_id());
    // A null param, or any other code, falls through to E_FAIL without waking the waiters.
    if (code == kxusb::kPortEventReceived && param) {
        const auto* block = static_cast<const kxusb::UsbReceivedBlock*>(param);
        // The bytes are copied out of the driver's block into a delivery vector of their own.
        m_deliveries.emplace_back(block->data, block->data + block->length);
    } else if (code == kxusb::kPortEventSendComplete && param) {
        m_completions.push_back(*static_cast<const kxusb::UsbTransferCompletion*>(param));
        // extra carries the buffer that sendMessage allocated and passed as the send's last
        // argument, so the completion is where that memory is freed.
        kxcom::CoTaskMemFree(extra);
    } else {
        return kxcom::E_FAIL;
    }
    // One notify serves both waitForDelivery and waitForCompletions, since each waits with its own
    // predicate.
    m_changed.notify_all();
    return kxcom::S_OK;
}

std::vector<std::vector<uchar>> RecordingObserver::deliveries() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // A copy is returned so callers can iterate without holding the lock while the driver keeps
    // delivering.
    return m_deliveries;
}

std::vector<kxusb::UsbTransferCompletion> RecordingObserver::completions() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_completions;
}

bool RecordingObserver::calledOn(std::thread::id thread) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_threads.count(thread) > 0;
}

bool RecordingObserver::waitForDelivery(size_t seen, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate guards against spurious wakeups; false means the timeout passed while the
    // count still stood at seen or less.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_deliveries.size() > seen; });
}

bool RecordingObserver::waitForCompletions(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Unlike waitForDelivery this is an at-least test: count 1 is met by the first completion.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_completions.size() >= count; });
}

// The manager is built over the same shared device that the tests inspect, so state and bus
// session are seen from both sides.
SimHost::SimHost(std::shared_ptr<SimDevice> device)
    : m_device(std::move(device)), m_manager(createSimDeviceManager(m_device)), m_observer(new RecordingObserver)
{
}

SimHost::~SimHost()
{
    // The observer is withdrawn from the port and the port released before the observer's own
    // reference is dropped.
    disconnect();
    // let the last transfers complete so their buffers come back through the observer
    m_observer->Release();
    if (m_manager)
        m_manager->Release();
}

bool SimHost::connect()
{
    // Any earlier port and device are dropped first, so connect always starts from a fresh
    // enumeration.
    disconnect();
    kxusb::UsbDeviceList list{0, nullptr};
    if (kxcom::FAILED(m_manager->enumDevices(&list)))
        return false;
    // Records that do not match, such as foreign devices listed ahead, are skipped; the loop ends
    // at the first record that yields a port.
    for (std::uint32_t i = 0; i < list.count && !m_port; ++i) {
        if (!kxusb::usbRecordMatches(list, i))
            continue;
        // A failing getDevice ends the search instead of trying later records.
        if (kxcom::FAILED(m_manager->getDevice(i, &m_usbDevice)) || !m_usbDevice)
            break;
        // Only port 0 is used, and the same recorder is set both for received blocks and for send
        // completions.
        if (kxcom::SUCCEEDED(m_usbDevice->getPort(0, &m_port)) && m_port) {
            m_port->setObserver(kxusb::kObserverReceive, m_observer);
            m_port->setObserver(kxusb::kObserverCompletion, m_observer);
        } else {
            // A device without a usable port is released so the next matching record can be tried.
            m_usbDevice->Release();
            m_usbDevice = nullptr;
        }
    }
    // The record list from a successful enumDevices is freed on every path out of the loop.
    kxcom::CoTaskMemFree(list.records);
    return m_port != nullptr;
}

void SimHost::disconnect()
{
    if (m_port) {
        m_port->setObserver(kxusb::kObserverWithdraw, m_observer);
        m_port->setObserver(kxusb::kObserverWithdraw, m_observer);
        m_port->Release();
        m_port = nullptr;
    }
    if (m_usbDevice) {
        m_usbDevice->Release();
        m_usbDevice = nullptr;
    }
}

bool SimHost::reconnect(quint64 oldSession, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    disconnect();
    while (std::chrono::steady_clock::now() < deadline) {
        const quint64 session = m_device->busSession();
        // Session 0 means the device is off the bus; requiring a session other than oldSession
        // keeps the host off the dead port of the previous stay. The device is polled every 2 ms
        // until the deadline.
        if (session != 0 && session != oldSession && connect())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool SimHost::sendMessage(const std::vector<uchar>& message)
{
    if (!m_port)
        return false;
    // Each message gets its own buffer. Once the driver accepts it, the buffer comes back through
    // the completion event and is freed there.
    void* buffer = kxcom::CoTaskMemAlloc(message.size());
    std::memcpy(buffer, message.data(), message.size());
    m_lastSend = m_port->send(kxusb::kSendModeBulk, std::uint32_t(message.size()), buffer, buffer);
    // E_PENDING counts as accepted; only other failures free the buffer here and report false.
    if (kxcom::FAILED(m_lastSend) && m_lastSend != kxcom::E_PENDING) {
        kxcom::CoTaskMemFree(buffer);
        return false;
    }
    // Only accepted messages are appended, so sentBytes shows what the driver took.
    m_sent.insert(m_sent.end(), message.begin(), message.end());
    return true;
}

std::vector<uchar> SimHost::nextMessage(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto all = m_observer->deliveries();
        // m_consumed makes each delivery go through the splitter exactly once across calls;
        // finished messages queue in arrival order.
        for (; m_consumed < all.size(); ++m_consumed) {
            std::vector<std::vector<uchar>> done;
            m_splitter.feed(all[m_consumed].data(), int(all[m_consumed].size()), &done);
            m_messages.insert(m_messages.end(), done.begin(), done.end());
        }
        if (!m_messages.empty()) {
            std::vector<uchar> m = std::move(m_messages.front());
            m_messages.pop_front();
            return m;
        }
        // The remaining time is recomputed each round. Waiting on m_consumed returns as soon as
        // any new delivery comes, even one that completes no message, and the loop then tries
        // again; a timeout yields an empty message.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !m_observer->waitForDelivery(m_consumed, int(left.count())))
            return {};
    }
}

std::vector<uchar> SimHost::receivedBytes() const
{
    // All deliveries ever received are joined, including those nextMessage already consumed.
    std::vector<uchar> all;
    for (const auto& d : m_observer->deliveries())
        all.insert(all.end(), d.begin(), d.end());
    return all;
}

int replyCommand(const std::vector<uchar>& m)
{
    // Anything shorter than 10 bytes, or not opening with the start byte and the maker id, counts
    // as no command.
    if (m.size() < 10 || m[0] != kSysexStart || m[1] != MANUFACTURER_ID)
        return eCmd_None;
    // Parameter messages carry their command in byte 7, other replies their type in byte 9.
    if (isParameterMessage(m.data(), int(m.size())))
        return commandIdForReplyByte(m[7]);
    return commandIdForReplyType(m[9]);
}

int replyStatus(int cmdId, const std::vector<uchar>& m)
{
    quint8 status = 0;
    QList<VersionRecord> versions;
    bool wellFormed = false;
    // The result is -1 when the command differs, the decoder fails or it flags the layout as not
    // well formed; the decoded versions are thrown away.
    if (replyCommand(m) != cmdId || !decodeReply(cmdId, m.data(), int(m.size()), &status, &versions, &wellFormed)
        || !wellFormed)
        return -1;
    return status;
}
