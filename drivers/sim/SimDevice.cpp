/*
 * Simulates a KX40T on the bus with one device thread that works through m_events, a queue ordered
 * by due time and then by a sequence number, so events due at the same time keep the order they
 * were scheduled in. send splits the host's bytes into messages and schedules a completion and the
 * messages for the time the link model says the transfer arrives. The device thread handles due
 * events under m_mutex and gathers observer callouts, then drops the lock to make those calls and
 * save state; m_calloutsRunning lets other threads wait for that round. m_session numbers each
 * appearance on the bus, so ports and events from an earlier appearance are refused.
 */
#include "drivers/sim/SimDevice.h"

#include "messages/CommandIds.h"
#include "messages/MessageLayout.h"

#include <QtGlobal>

#include <algorithm>
#include <utility>

#ifdef __linux__
#include <sys/prctl.h>
#endif

using kxcom::HRESULT;

namespace {

bool isDataBlockMessage(const std::vector<uchar>& m)
{
    // Recognised by fixed header bytes at positions 1-3 and 6-9; position 2 is compared on its
    // high four bits only, and byte 0 is not checked.
    return m.size() >= 11 && m[1] == MANUFACTURER_ID && (m[2] & 0xF0) == kKindBulkDump && m[3] == kLayoutByte
        && m[6] == kAddressByte0 && m[7] == kAddressByte1 && m[8] == kAddressByte2 && m[9] == kBulkTypeData;
}

// Noise that can never be taken for a message boundary (all bytes below 0x80).
void appendGarbage(std::vector<uchar>* out, int count)
{
    // A count of 0 or less appends nothing.
    for (int i = 0; i < count; ++i)
        out->push_back(uchar((0x5A + 37 * i) & 0x7F));
}

} // namespace

SimDevice::SimDevice(const SimSettings& settings)
    : SimDevice(settings, SimDeviceState::fresh(settings))
{
}

SimDevice::SimDevice(const SimSettings& settings, const SimDeviceState& state)
    : m_model(settings, state), m_link(settings.link, Clock::now())
{
    // The device thread is running before create attaches any state or capture file.
    start();
}

SimDevice::~SimDevice()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The thread is stopped and joined before anything else, so no callout runs while the
        // device is torn down.
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_capture.close();
    // Transfers nobody will ever hear of again: give their buffers back.
    for (auto& [key, event] : m_events)
        if (event.kind == Event::Completion)
            freeOrphan(event);
    // Releases the references the ports still hold.
    for (auto& [id, port] : m_ports) {
        if (port.receiver)
            port.receiver->Release();
        if (port.completer)
            port.completer->Release();
    }
}

std::shared_ptr<SimDevice> SimDevice::create(const QString& settingsText, const QString& capturePath,
                                             const QString& statePath, QString* error)
{
    SimSettings settings;
    if (!parseSimSettings(settingsText, &settings, error))
        return nullptr;
    return create(settings, capturePath, statePath, error);
}

std::shared_ptr<SimDevice> SimDevice::create(const SimSettings& settings, const QString& capturePath,
                                             const QString& statePath, QString* error)
{
    auto device = std::make_shared<SimDevice>(settings);
    // A failure in either file returns null, and the device is destroyed with its shared pointer.
    if (!statePath.isEmpty() && !device->attachStateFile(statePath, error))
        return nullptr;
    if (!capturePath.isEmpty() && !device->setCaptureFile(capturePath, error))
        return nullptr;
    return device;
}

std::shared_ptr<SimDevice> SimDevice::fromEnvironment(QString* error)
{
    // An unset capture or state variable gives an empty path, which create skips.
    return create(qEnvironmentVariable("KX40T_SIM"), qEnvironmentVariable("KX40T_SIM_CAPTURE"),
                  qEnvironmentVariable("KX40T_SIM_STATE"), error);
}

void SimDevice::start()
{
    m_thread = std::thread([this] {
#ifdef __linux__
        // A bus delivers on the (micro)frame; the kernel's default 50 us of timer slack would
        // make the device late by up to 40 % of a high-speed microframe.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
        run();
    });
}

bool SimDevice::onDeviceThread() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

bool SimDevice::setCaptureFile(const QString& path, QString* error)
{
    // Capture times count from the link's epoch, so they share the link model's clock.
    return m_capture.open(path, error, m_link.epoch());
}

bool SimDevice::attachStateFile(const QString& path, QString* error)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // The file lock is taken first and kept in m_stateLock for as long as this file is attached;
    // on any failure below it goes with the unique pointer.
    std::unique_ptr<SimStateFileLock> lock = SimStateFileLock::acquire(path, error);
    if (!lock)
        return false;
    SimDeviceState loaded;
    bool exists = false;
    if (!loadSimState(path, &loaded, &exists, error) || !checkSimStateWritable(path, error))
        return false;
    // An existing file replaces the model: its areas come from the file and every other setting
    // stays. A missing file is created from the current state.
    if (exists) {
        SimSettings settings = m_model.settings();
        settings.areas.clear();
        for (const SimAreaState& a : loaded.areas)
            settings.areas.append(a.name);
        m_model = SimDeviceModel(settings, loaded);
    } else if (!saveSimState(path, m_model.state(), error)) {
        return false;
    }
    m_statePath = path;
    m_stateLock = std::move(lock);
    m_stateProblem.clear();
    return true;
}

QString SimDevice::stateFileProblem()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The save result of a callout round is stored only after the lock is retaken, so waiting for
    // the round gives its outcome.
    waitForCallouts(lock);
    return m_stateProblem;
}

void SimDevice::setFaults(const SimFaults& faults)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_model.setFaults(faults);
}

bool SimDevice::isOnBus() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_onBus;
}

void SimDevice::unplug()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    leaveBus(false);
}

void SimDevice::plugIn()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_onBus)
        return;
    // Each plug-in starts a new session, so ports opened earlier fail their sends.
    ++m_dropId; // a return still scheduled from before is void now
    m_onBus = true;
    m_session = ++m_sessionCounter;
}

SimDeviceState SimDevice::state() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_model.state();
}

SimSettings SimDevice::settings() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_model.settings();
}

QString SimDevice::lastRefusal() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_model.lastError();
}

int SimDevice::dataBlocksSeen() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_dataBlocks;
}

quint64 SimDevice::busSession() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Reports 0 while the device is off the bus.
    return m_onBus ? m_session : 0;
}

int SimDevice::openPort(quint64 session)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // A port belongs to the session it was opened in; ids are never reused.
    if (!m_onBus || session != m_session)
        return -1;
    const int id = m_nextPort++;
    m_ports[id].session = session;
    return id;
}

void SimDevice::waitForCallouts(std::unique_lock<std::mutex>& lock)
{
    // Skipped on the device thread, where callouts run with the lock free: an observer that calls
    // back into the device would otherwise wait on itself.
    if (!onDeviceThread())
        m_calloutsDone.wait(lock, [this] { return !m_calloutsRunning; });
}

void SimDevice::closePort(int port)
{
    std::vector<kxusb::IUsbBulkPortObserver*> released;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto it = m_ports.find(port);
        if (it == m_ports.end())
            return;
        if (it->second.receiver)
            released.push_back(it->second.receiver);
        if (it->second.completer)
            released.push_back(it->second.completer);
        m_ports.erase(it);
        // Once this returns, no observer of the port is still being called.
        waitForCallouts(lock);
    }
    // Released outside the lock, so an observer's destructor may call into the device.
    for (auto* observer : released)
        observer->Release();
}

HRESULT SimDevice::setObserver(int port, std::uint32_t code, kxusb::IUsbBulkPortObserver* observer)
{
    kxusb::IUsbBulkPortObserver* released = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto it = m_ports.find(port);
        if (it == m_ports.end())
            return kxcom::E_FAIL;
        Port& p = it->second;
        switch (code) {
        case kxusb::kObserverReceive:
        case kxusb::kObserverCompletion: {
            if (!observer)
                return kxcom::E_POINTER;
            auto& slot = code == kxusb::kObserverReceive ? p.receiver : p.completer;
            // The new observer is AddRef'd before the old one is released, so setting the same
            // observer again keeps it alive.
            observer->AddRef();
            released = slot;
            slot = observer;
            break;
        }
        case kxusb::kObserverWithdraw:
            // Withdrawing needs the observer now set; any other pointer, or null, gives
            // E_INVALIDARG.
            if (observer && p.receiver == observer) {
                released = p.receiver;
                p.receiver = nullptr;
            } else if (observer && p.completer == observer) {
                released = p.completer;
                p.completer = nullptr;
            } else {
                return kxcom::E_INVALIDARG;
            }
            // the caller may destroy the observer as soon as this returns
            waitForCallouts(lock);
            break;
        default:
            return kxcom::E_INVALIDARG;
        }
    }
    if (released)
        released->Release();
    return kxcom::S_OK;
}

HRESULT SimDevice::send(int port, std::uint32_t mode, std::uint32_t length, void* data, void* context)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_ports.find(port);
    if (it == m_ports.end())
        return kxcom::E_FAIL;
    if (mode != kxusb::kSendModeBulk)
        return kxcom::E_INVALIDARG;
    if (length > 0 && !data)
        return kxcom::E_POINTER;
    if (length > (1u << 24))
        return kxcom::E_INVALIDARG;
    Port& p = it->second;
    if (!m_onBus || p.session != m_session)
        return kxcom::E_FAIL; // the device is gone (or came back as a new device)

    const auto* bytes = static_cast<const uchar*>(data);
    // A copy, stored back only once the transfer is accepted, so a refused transfer leaves the
    // port's unfinished message untouched.
    SysexStreamSplitter splitter = p.splitter;
    std::vector<std::vector<uchar>> messages;
    splitter.feed(bytes, int(length), &messages);
    const int blocks = int(std::count_if(messages.begin(), messages.end(), isDataBlockMessage));
    const int unplugAt = m_model.settings().faults.unplugAtBlock;
    // With unplugAtBlock 5, 3 blocks seen and 2 in this transfer, 3 + 2 >= 5 pulls the cable
    // before the blocks are counted. Transfers without blocks never trigger it.
    if (unplugAt > 0 && blocks > 0 && m_dataBlocks + blocks >= unplugAt) {
        leaveBus(false); // the cable is pulled: this transfer and all later ones are refused
        return kxcom::E_FAIL;
    }
    p.splitter = splitter;
    m_dataBlocks += blocks;
    // The arrival time comes from the link timing model, and the capture line carries that time.
    const auto arrival = m_link.transfer(SimLinkTiming::HostToDevice, Clock::now(), length);
    m_capture.record(SimCapture::kHostToDevice, bytes, int(length), arrival);
    Event completion;
    completion.kind = Event::Completion;
    completion.port = port;
    completion.session = p.session;
    completion.context = context;
    completion.data = data;
    completion.mode = mode;
    completion.length = length;
    // Scheduled before the messages at the same time, so its lower sequence number makes the
    // completion go first.
    schedule(arrival, std::move(completion));
    if (!messages.empty()) {
        Event arrived;
        arrived.kind = Event::HostMessages;
        arrived.port = port;
        arrived.session = p.session;
        arrived.messages = std::move(messages);
        schedule(arrival, std::move(arrived));
    }
    // The thread is notified after unlocking, so it does not wake only to wait for the lock.
    const bool wake = std::exchange(m_wakePending, false);
    lock.unlock();
    if (wake)
        m_wake.notify_all();
    return kxcom::S_OK;
}

SimDevice::EventKey SimDevice::schedule(Clock::time_point due, Event event)
{
    const EventKey key{due, m_nextSeq++};
    // Only a new earliest event changes how long the device thread must sleep.
    const bool first = m_events.empty() || key < m_events.begin()->first;
    m_events.emplace(key, std::move(event));
    // The device thread looks at the queue again by itself; anyone else wakes it once the lock
    // is free, or it would wake only to wait for the lock.
    if (first && !onDeviceThread())
        m_wakePending = true;
    return key;
}

void SimDevice::leaveBus(bool comeBack, int awayMs)
{
    m_onBus = false;
    // Voids any return still scheduled. Dropping m_openMerge stops later replies from joining a
    // delivery from before the drop.
    ++m_dropId;
    m_openMerge.reset();
    if (comeBack) {
        Event back;
        back.kind = Event::BusReturn;
        // Carries the drop number, not a session, so only the return of the latest drop counts.
        back.session = m_dropId;
        schedule(Clock::now() + std::chrono::milliseconds(awayMs), std::move(back));
    }
}

void SimDevice::freeOrphan(const Event& event)
{
    // A bulk transfer's buffer is task memory and is its own context; with nobody left to hand
    // it back to, the driver is its last holder.
    if (event.mode == kxusb::kSendModeBulk && event.context && event.context == event.data)
        kxcom::CoTaskMemFree(event.context);
}

void SimDevice::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (m_events.empty()) {
            // No deadline: a new event or the destructor wakes it.
            m_wake.wait(lock);
            continue;
        }
        const Clock::time_point due = m_events.begin()->first.first;
        if (Clock::now() < due) {
            // Sleeps until the earliest event; an earlier one scheduled meanwhile wakes it through
            // m_wake.
            m_wake.wait_until(lock, due);
            continue;
        }
        // Events due by now are handled in one go until one has something to tell the host:
        // that is said at once (a completion before the device works on the request it
        // carried, so the host's bookkeeping runs beside that work), the rest follows.
        std::vector<Callout> callouts;
        bool saveState = false;
        do {
            auto node = m_events.extract(m_events.begin());
            // Once the open merge delivery leaves the queue, later replies can no longer join it.
            if (m_openMerge && *m_openMerge == node.key())
                m_openMerge.reset();
            process(node.key().first, node.mapped(), &callouts, &saveState);
        } while (callouts.empty() && !m_events.empty() && m_events.begin()->first.first <= Clock::now());
        if (callouts.empty() && !saveState)
            continue;

        const QString statePath = m_statePath;
        // Taken under the lock, so the file gets a consistent state while the lock is free.
        const SimDeviceState snapshot = saveState ? m_model.state() : SimDeviceState();
        m_calloutsRunning = true;
        lock.unlock();
        for (Callout& c : callouts) {
            if (c.code == kxusb::kPortEventReceived) {
                kxusb::UsbReceivedBlock block{std::uint32_t(c.bytes.size()), c.bytes.data()};
                c.observer->onPortEvent(0, c.code, &block, nullptr);
            } else {
                c.observer->onPortEvent(0, c.code, &c.completion, c.context);
            }
            // Gives back the reference process took for this callout.
            c.observer->Release();
        }
        QString saveError;
        const bool saved = !saveState || statePath.isEmpty() || saveSimState(statePath, snapshot, &saveError);
        lock.lock();
        if (saveState && !statePath.isEmpty()) {
            // Said once when saving starts to fail; the run goes on and its end reports it.
            if (!saved && m_stateProblem.isEmpty())
                qWarning("%s", qPrintable(saveError));
            // A later successful save clears the problem again.
            m_stateProblem = saved ? QString() : saveError;
        }
        m_calloutsRunning = false;
        m_calloutsDone.notify_all();
    }
}

void SimDevice::process(Clock::time_point due, Event& event, std::vector<Callout>* callouts, bool* saveState)
{
    switch (event.kind) {
    case Event::Completion: {
        auto it = m_ports.find(event.port);
        // With no port or no completion observer left, the buffer is freed here.
        if (it == m_ports.end() || !it->second.completer) {
            freeOrphan(event);
            return;
        }
        // A transfer still under way when the device left the bus did not arrive.
        const bool arrived = m_onBus && event.session == m_session;
        Callout c;
        c.observer = it->second.completer;
        c.observer->AddRef();
        c.code = kxusb::kPortEventSendComplete;
        // A transfer reports its length and S_OK, or 0 and E_FAIL when the device left the bus or
        // changed session before it arrived.
        c.completion = {arrived ? event.length : 0u, arrived ? kxcom::S_OK : kxcom::E_FAIL};
        c.context = event.context;
        callouts->push_back(std::move(c));
        return;
    }
    case Event::HostMessages:
        handleHostMessages(event, saveState);
        return;
    case Event::Delivery: {
        auto it = m_ports.find(event.port);
        // Dropped when the port is gone, the device is off the bus, or the port or the delivery
        // belongs to an earlier session.
        if (it == m_ports.end() || !m_onBus || it->second.session != m_session || event.session != m_session)
            return;
        const int split = m_model.settings().faults.splitBytes;
        // With splitBytes 3, eight bytes go out as 3, 3 and 2, each with its own capture line and
        // callout at the same due time.
        const size_t piece = split > 0 ? size_t(split) : event.bytes.size();
        for (size_t at = 0; at < event.bytes.size(); at += piece) {
            const size_t n = std::min(piece, event.bytes.size() - at);
            m_capture.record(SimCapture::kDeviceToHost, event.bytes.data() + at, int(n), due);
            if (!it->second.receiver)
                continue; // the bytes crossed the wire; nobody listened
            Callout c;
            c.observer = it->second.receiver;
            c.observer->AddRef();
            c.code = kxusb::kPortEventReceived;
            c.bytes.assign(event.bytes.begin() + std::ptrdiff_t(at), event.bytes.begin() + std::ptrdiff_t(at + n));
            callouts->push_back(std::move(c));
        }
        return;
    }
    case Event::BusReturn:
        // Ignored after a later drop, or when plugIn already brought the device back.
        if (event.session != m_dropId || m_onBus)
            return;
        m_onBus = true;
        m_session = ++m_sessionCounter;
        return;
    }
}

void SimDevice::handleHostMessages(Event& event, bool* saveState)
{
    const Clock::time_point now = Clock::now();
    for (const std::vector<uchar>& message : event.messages) {
        // Checked before each message, because the one before may have taken the device off the
        // bus.
        if (!m_onBus || event.session != m_session)
            return; // the device left the bus; the rest never reached it
        SimModelOutput out;
        m_model.handleMessage(message.data(), int(message.size()), &out);
        for (const SimReply& reply : out.replies)
            scheduleReply(event.port, reply, now);
        *saveState = *saveState || out.stateChanged;
        if (out.busChange != SimModelOutput::BusChange::None) {
            const SimSettings& settings = m_model.settings();
            const SimFaults& f = settings.faults;
            const bool entry = out.busChange == SimModelOutput::BusChange::UpdateModeEntry;
            // Entering update mode waits reentryMs; a restart waits restartReentryMs, or reentryMs
            // when that is negative.
            const int awayMs = entry || settings.restartReentryMs < 0 ? settings.reentryMs : settings.restartReentryMs;
            // The no-return faults leave the device off the bus until plugIn.
            leaveBus(!(entry ? f.noReturnAfterEntry : f.noReturnAfterRestart), awayMs);
        }
    }
}

void SimDevice::scheduleReply(int port, const SimReply& reply, Clock::time_point now)
{
    const SimFaults& f = m_model.settings().faults;
    // A reply matched by a drop rule is never sent.
    if (std::any_of(f.drop.begin(), f.drop.end(), [&](const SimReplyRule& r) { return r.matches(reply.cmdId, reply.count); }))
        return;
    const std::int64_t delayMs = f.replyDelayMs(reply.cmdId, reply.afterMs);
    // The device answers one message after the other: a late reply holds back the ones it
    // makes afterwards (the area status never overtakes the last block's reply).
    const Clock::time_point ready = std::max(now + std::chrono::milliseconds(delayMs), m_lastReplyReady);
    m_lastReplyReady = ready;

    std::vector<uchar> bytes;
    // Noise goes before the reply's own bytes.
    appendGarbage(&bytes, f.garbageBytes);
    bytes.insert(bytes.end(), reply.bytes.begin(), reply.bytes.end());

    if (f.merge && m_openMerge) {
        auto it = m_events.find(*m_openMerge);
        // Appended to the open delivery on the same port when that delivery is not due before this
        // reply is ready; its due time stays as it is.
        if (it != m_events.end() && it->second.port == port && it->first.first >= ready) {
            it->second.bytes.insert(it->second.bytes.end(), bytes.begin(), bytes.end());
            return;
        }
    }
    Clock::time_point due = m_link.transfer(SimLinkTiming::DeviceToHost, ready, std::int64_t(bytes.size()));
    if (f.merge)
        due = std::max(due, ready + std::chrono::milliseconds(f.mergeWindowMs));
    Event delivery;
    delivery.kind = Event::Delivery;
    delivery.port = port;
    delivery.session = m_session;
    delivery.bytes = std::move(bytes);
    const EventKey key = schedule(due, std::move(delivery));
    if (f.merge)
        m_openMerge = key;
}
