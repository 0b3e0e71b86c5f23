#include "drivers/usb/BulkPortCore.h"

#include "drivers/usb/SendCompletion.h"
#include "drivers/usb/UsbErrors.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <climits>
#include <vector>

#include <pthread.h>

namespace kxlibusb {

namespace {

// How long closing waits for cancelled transfers; libusb ends them at once unless the
// event thread is stuck in an observer.
constexpr std::chrono::seconds kCloseWait{5};

// Failed reads (bus errors, overflows) in a row that are submitted again at once; after them
// each retry waits, from kFirstBackoff doubling up to kMaxBackoff, and every
// kClearHaltEvery-th of those clears the endpoint's halt first. Reading never stops while the
// device is there.
constexpr int kImmediateReadRetries = 3;
constexpr std::chrono::milliseconds kFirstBackoff{10};
constexpr std::chrono::milliseconds kMaxBackoff{1000};
constexpr int kClearHaltEvery = 4;

// Tries of one send that met a halt or a bus error before it is reported failed; a retry
// after a bus error waits kSendRetryDelay.
constexpr int kMaxSendAttempts = 4;
constexpr std::chrono::milliseconds kSendRetryDelay{10};

bool isBusError(int status)
{
    return status == LIBUSB_TRANSFER_ERROR || status == LIBUSB_TRANSFER_OVERFLOW;
}

} // namespace

struct BulkPortCore::Transfer {
    BulkPortCore* port = nullptr; // outlives the transfer: close waits for it, or m_self holds the port
    libusb_transfer* usb = nullptr;
    void* context = nullptr;            // sends: given back with the completion
    unsigned char* data = nullptr;      // sends: the caller's buffer
    int total = 0;                      // sends: its length
    int sent = 0;                       // sends: bytes the device took in earlier tries
    int attempts = 0;                   // sends: tries so far
    std::vector<unsigned char> readBuffer; // reads: the bytes delivered to the receive observer

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() { libusb_free_transfer(usb); }
};

BulkPortCore::BulkPortCore(std::shared_ptr<OpenDevice> device, const BulkPortEndpoints& endpoints,
                           const UsbQuirks& quirks)
    : m_device(std::move(device))
    , m_endpoints(endpoints)
    , m_quirks(quirks)
{
}

BulkPortCore::~BulkPortCore()
{
    if (m_recoveryThread.joinable()) {
        if (std::this_thread::get_id() == m_recoveryThread.get_id()) {
            // The recovery thread dropped the last reference; it sees this flag and ends.
            m_destroyed->store(true);
            m_recoveryThread.detach();
        } else {
            stopRecovery();
        }
    }
    // Only an orphaned port still holds its claim here; transfers are all gone by now.
    if (m_claimed)
        m_device->release(m_endpoints.interfaceNumber);
}

std::shared_ptr<BulkPortCore> BulkPortCore::open(std::shared_ptr<OpenDevice> device,
                                                 const BulkPortEndpoints& endpoints, const UsbQuirks& quirks,
                                                 kxcom::HRESULT* result)
{
    kxcom::HRESULT hr = device->claim(endpoints.interfaceNumber, endpoints.altSetting);
    if (kxcom::FAILED(hr)) {
        *result = hr;
        return nullptr;
    }
    std::shared_ptr<BulkPortCore> port(new BulkPortCore(std::move(device), endpoints, quirks));
    port->m_claimed = true;
    hr = port->startReads();
    if (kxcom::FAILED(hr)) {
        port->close();
        *result = hr;
        return nullptr;
    }
    *result = kxcom::S_OK;
    return port;
}

kxcom::HRESULT BulkPortCore::startReads()
{
    const int size = readTransferSize(m_quirks, m_endpoints.inMaxPacket);
    const int count = std::max(1, m_quirks.readTransferCount);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < count; ++i) {
        auto t = std::make_unique<Transfer>();
        t->port = this;
        t->readBuffer.resize(static_cast<std::size_t>(size));
        t->usb = libusb_alloc_transfer(0);
        if (!t->usb)
            return kxcom::E_OUTOFMEMORY;
        libusb_fill_bulk_transfer(t->usb, m_device->handle(), m_endpoints.inAddress, t->readBuffer.data(), size,
                                  &BulkPortCore::onTransferDone, t.get(), 0);
        const int r = libusb_submit_transfer(t->usb);
        if (r < 0) {
            qWarning("USB driver: cannot start reading endpoint 0x%02x of %s: %s", m_endpoints.inAddress,
                     qPrintable(m_device->name()), qPrintable(libusbErrorText(r)));
            return hresultFromLibusb(r);
        }
        m_inFlight.insert(t.release());
    }
    return kxcom::S_OK;
}

kxcom::HRESULT BulkPortCore::setObserver(std::uint32_t code, kxusb::IUsbBulkPortObserver* observer)
{
    switch (code) {
    case kxusb::kObserverReceive:
    case kxusb::kObserverCompletion:
        if (!observer)
            return kxcom::E_POINTER;
        (code == kxusb::kObserverReceive ? m_receive : m_completion).set(observer);
        return kxcom::S_OK;
    case kxusb::kObserverWithdraw: {
        const bool asReceiver = m_receive.withdraw(observer);
        const bool asCompletion = m_completion.withdraw(observer);
        return asReceiver || asCompletion ? kxcom::S_OK : kxcom::S_FALSE;
    }
    default:
        return kxcom::E_INVALIDARG;
    }
}

kxcom::HRESULT BulkPortCore::send(std::uint32_t mode, std::uint32_t length, void* data, void* context)
{
    if (mode != kxusb::kSendModeBulk || !data || length == 0 || length > static_cast<std::uint32_t>(INT_MAX))
        return kxcom::E_INVALIDARG;

    auto t = std::make_unique<Transfer>();
    t->port = this;
    t->context = context;
    t->data = static_cast<unsigned char*>(data);
    t->total = static_cast<int>(length);
    t->attempts = 1;
    t->usb = libusb_alloc_transfer(0);
    if (!t->usb)
        return kxcom::E_OUTOFMEMORY;
    libusb_fill_bulk_transfer(t->usb, m_device->handle(), m_endpoints.outAddress, static_cast<unsigned char*>(data),
                              static_cast<int>(length), &BulkPortCore::onTransferDone, t.get(), m_quirks.sendTimeoutMs);

    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closing)
        return kxcom::E_FAIL;
    if (m_gone)
        return E_DEVICE_NOT_CONNECTED;
    const int r = libusb_submit_transfer(t->usb);
    if (r < 0) {
        if (r == LIBUSB_ERROR_NO_DEVICE)
            m_gone = true;
        return hresultFromLibusb(r); // the buffer stays the caller's; t frees only the libusb transfer
    }
    m_inFlight.insert(t.release());
    return kxcom::E_PENDING;
}

void BulkPortCore::close()
{
    bool onRecoveryThread = false;
    std::vector<Transfer*> waiting; // sends never to be tried again
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Once closing, no recovery starts: the thread is no longer replaced after this.
        onRecoveryThread = std::this_thread::get_id() == m_recoveryThread.get_id();
        m_recoveryStop = true; // the recovery thread ends after the retry it is making
        if (!m_closing) {
            m_closing = true;
            // Cancelled under the lock: a transfer is freed only under it, so none can vanish here.
            // One waiting for recovery is not submitted; the cancel finds nothing and it is
            // ended below.
            for (Transfer* t : m_inFlight)
                libusb_cancel_transfer(t->usb);
        }
    }
    if (!onRecoveryThread)
        stopRecovery();
    std::vector<std::shared_ptr<BulkPortCore>> keepAlives;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Recovery& r : m_recoveries) {
            if (r.transfer->data)
                waiting.push_back(r.transfer);
            else
                keepAlives.push_back(retireLocked(r.transfer));
        }
        m_recoveries.clear();
    }
    for (Transfer* t : waiting)
        keepAlives.push_back(finishSend(t, kxcom::E_FAIL));
    const bool canWait = !m_device->context().isEventThread() && !onRecoveryThread;
    bool idle = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (canWait)
            m_idle.wait_for(lock, kCloseWait, [this] { return m_inFlight.empty(); });
        idle = m_inFlight.empty();
        if (!idle && !m_self) {
            if (canWait)
                qWarning("USB driver: %d transfers on %s did not end when cancelled", int(m_inFlight.size()),
                         qPrintable(m_device->name()));
            m_self = shared_from_this();
        }
    }
    m_receive.clear();
    m_completion.clear();
    if (idle && m_claimed) {
        m_device->release(m_endpoints.interfaceNumber);
        m_claimed = false;
    }
}

void LIBUSB_CALL BulkPortCore::onTransferDone(libusb_transfer* transfer)
{
    auto* t = static_cast<Transfer*>(transfer->user_data);
    if ((transfer->endpoint & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN)
        t->port->readDone(t);
    else
        t->port->sendDone(t);
}

void BulkPortCore::readDone(Transfer* t)
{
    libusb_transfer* usb = t->usb;
    // What arrived is the device's, whatever ended the transfer after it.
    if (usb->actual_length > 0) {
        kxusb::UsbReceivedBlock block{static_cast<std::uint32_t>(usb->actual_length), usb->buffer};
        m_receive.call(kxusb::kPortEventReceived, &block, nullptr);
    }

    std::shared_ptr<BulkPortCore> keepAlive; // released after the lock below
    std::lock_guard<std::mutex> lock(m_mutex);
    bool again = !m_closing && !m_gone;
    switch (usb->status) {
    case LIBUSB_TRANSFER_COMPLETED:
    case LIBUSB_TRANSFER_TIMED_OUT:
        m_readFailures = 0;
        break;
    case LIBUSB_TRANSFER_CANCELLED:
        again = false;
        break;
    case LIBUSB_TRANSFER_NO_DEVICE:
        m_gone = true;
        again = false;
        break;
    default:
        if (again) {
            ++m_readFailures;
            if (usb->status == LIBUSB_TRANSFER_STALL || m_readFailures > kImmediateReadRetries) {
                scheduleReadRetryLocked(t, usb->status == LIBUSB_TRANSFER_STALL);
                return;
            }
        }
        break;
    }
    if (again) {
        const int r = libusb_submit_transfer(usb);
        if (r == 0)
            return;
        if (r == LIBUSB_ERROR_NO_DEVICE)
            m_gone = true;
        else
            qWarning("USB driver: cannot go on reading endpoint 0x%02x of %s: %s", m_endpoints.inAddress,
                     qPrintable(m_device->name()), qPrintable(libusbErrorText(r)));
    }
    keepAlive = retireLocked(t);
}

void BulkPortCore::sendDone(Transfer* t)
{
    libusb_transfer* usb = t->usb;
    t->sent += std::max(0, usb->actual_length);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (usb->status == LIBUSB_TRANSFER_NO_DEVICE)
            m_gone = true;
        // A halt is cleared and a bus error waited out, and the rest is sent again.
        const bool retry = usb->status == LIBUSB_TRANSFER_STALL || isBusError(usb->status);
        if (retry && !m_closing && !m_gone && t->attempts < kMaxSendAttempts && t->sent < t->total) {
            qDebug("USB driver: sending to %s ended %s after %d of %d bytes; try %d follows",
                   qPrintable(m_device->name()), qPrintable(transferStatusText(usb->status)), t->sent, t->total,
                   t->attempts + 1);
            const bool stalled = usb->status == LIBUSB_TRANSFER_STALL;
            recoverLocked(t, stalled ? std::chrono::milliseconds(0) : kSendRetryDelay, stalled);
            return;
        }
    }
    kxcom::HRESULT status = hresultFromTransferStatus(usb->status);
    // A short transfer is a failure: part of a message never reached the device.
    if (usb->status == LIBUSB_TRANSFER_COMPLETED && t->sent != t->total)
        status = E_IO;
    std::shared_ptr<BulkPortCore> keepAlive = finishSend(t, status);
}

std::shared_ptr<BulkPortCore> BulkPortCore::finishSend(Transfer* t, kxcom::HRESULT status)
{
    libusb_transfer* usb = t->usb;
    kxusb::UsbTransferCompletion completion{static_cast<std::uint32_t>(t->sent), status};
    if (kxcom::FAILED(status) && usb->status != LIBUSB_TRANSFER_CANCELLED)
        qWarning("USB driver: sending %d bytes to %s ended after %d bytes (%d tries): %s", t->total,
                 qPrintable(m_device->name()), t->sent, t->attempts, qPrintable(transferStatusText(usb->status)));
    reportSendCompletion(m_completion, completion, t->data, t->context);
    std::lock_guard<std::mutex> lock(m_mutex);
    return retireLocked(t);
}

void BulkPortCore::scheduleReadRetryLocked(Transfer* t, bool stalled)
{
    if (stalled) {
        qDebug("USB driver: endpoint 0x%02x of %s is halted; clearing it", m_endpoints.inAddress,
               qPrintable(m_device->name()));
        recoverLocked(t, std::chrono::milliseconds(0), true);
        return;
    }
    const int waited = m_readFailures - kImmediateReadRetries; // 1 for the first backoff
    const int shift = std::min(waited - 1, 16);
    const auto delay = std::min(kMaxBackoff, kFirstBackoff * (1 << shift));
    const bool clearHalt = waited % kClearHaltEvery == 0;
    qDebug("USB driver: reading endpoint 0x%02x of %s failed %d times in a row (%s); next try in %lld ms%s",
           m_endpoints.inAddress, qPrintable(m_device->name()), m_readFailures,
           qPrintable(transferStatusText(t->usb->status)), static_cast<long long>(delay.count()),
           clearHalt ? ", after clearing a halt" : "");
    recoverLocked(t, delay, clearHalt);
}

void BulkPortCore::recoverLocked(Transfer* t, std::chrono::milliseconds delay, bool clearHalt)
{
    m_recoveries.push_back(Recovery{t, Clock::now() + delay, clearHalt});
    if (!m_recoveryThread.joinable()) {
        m_recoveryStop = false;
        m_recoveryThread = std::thread(&BulkPortCore::recoveryLoop, this, m_destroyed);
    }
    m_recoveryWake.notify_all();
}

void BulkPortCore::recoveryLoop(std::shared_ptr<std::atomic<bool>> destroyed)
{
    pthread_setname_np(pthread_self(), "usb-recovery");
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_recoveryStop) {
        if (m_recoveries.empty()) {
            m_recoveryWake.wait(lock);
            continue;
        }
        auto next = std::min_element(m_recoveries.begin(), m_recoveries.end(),
                                     [](const Recovery& a, const Recovery& b) { return a.due < b.due; });
        // A copy: wait_until reads the time again on waking, when another recovery may have
        // been added and moved the list.
        const Clock::time_point due = next->due;
        if (Clock::now() < due) {
            m_recoveryWake.wait_until(lock, due);
            continue;
        }
        const Recovery ready = *next;
        m_recoveries.erase(next);
        lock.unlock();
        std::shared_ptr<BulkPortCore> keepAlive = recover(ready);
        keepAlive.reset();
        if (destroyed->load())
            return; // that was the last reference: this object is gone
        lock.lock();
    }
}

std::shared_ptr<BulkPortCore> BulkPortCore::recover(const Recovery& recovery)
{
    Transfer* t = recovery.transfer;
    libusb_transfer* usb = t->usb;
    int r = 0;
    if (recovery.clearHalt) {
        r = libusb_clear_halt(m_device->handle(), usb->endpoint);
        if (r < 0 && r != LIBUSB_ERROR_NO_DEVICE)
            qDebug("USB driver: clearing the halt of endpoint 0x%02x of %s failed: %s", usb->endpoint,
                   qPrintable(m_device->name()), qPrintable(libusbErrorText(r)));
    }
    const bool isSend = t->data != nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (r == LIBUSB_ERROR_NO_DEVICE)
            m_gone = true;
        if (!m_closing && !m_gone) {
            if (isSend) {
                usb->buffer = t->data + t->sent;
                usb->length = t->total - t->sent;
                ++t->attempts;
            }
            r = libusb_submit_transfer(usb);
            if (r == 0)
                return nullptr;
            if (r == LIBUSB_ERROR_NO_DEVICE) {
                m_gone = true;
            } else if (!isSend) {
                // Still there but refusing: keep trying, more and more slowly.
                ++m_readFailures;
                scheduleReadRetryLocked(t, false);
                return nullptr;
            }
        }
        if (!isSend)
            return retireLocked(t);
    }
    return finishSend(t, m_gone ? E_DEVICE_NOT_CONNECTED : kxcom::E_FAIL);
}

void BulkPortCore::stopRecovery()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_recoveryStop = true;
    }
    m_recoveryWake.notify_all();
    if (m_recoveryThread.joinable())
        m_recoveryThread.join();
}

std::shared_ptr<BulkPortCore> BulkPortCore::retireLocked(Transfer* t)
{
    m_inFlight.erase(t);
    delete t;
    m_idle.notify_all();
    if (m_inFlight.empty())
        return std::move(m_self);
    return nullptr;
}

} // namespace kxlibusb
