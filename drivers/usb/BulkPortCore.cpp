#include "drivers/usb/BulkPortCore.h"

#include "drivers/usb/SendCompletion.h"
#include "drivers/usb/UsbErrors.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <climits>
#include <vector>

namespace kxlibusb {

namespace {

// How long closing waits for cancelled transfers; libusb ends them at once unless the
// event thread is stuck in an observer.
constexpr std::chrono::seconds kCloseWait{5};

// Consecutive failed reads (errors, stalls, overflows) after which the port stops reading
// rather than resubmitting in a tight loop.
constexpr int kMaxReadFailures = 8;

} // namespace

struct BulkPortCore::Transfer {
    BulkPortCore* port = nullptr; // outlives the transfer: close waits for it, or m_self holds the port
    libusb_transfer* usb = nullptr;
    void* context = nullptr;            // sends: given back with the completion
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
    const bool canWait = !m_device->context().isEventThread();
    bool idle = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_closing) {
            m_closing = true;
            // Cancelled under the lock: a transfer is freed only under it, so none can vanish here.
            for (Transfer* t : m_inFlight)
                libusb_cancel_transfer(t->usb);
        }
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
    if (usb->status == LIBUSB_TRANSFER_COMPLETED && usb->actual_length > 0) {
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
        if (again && ++m_readFailures >= kMaxReadFailures) {
            qWarning("USB driver: reading endpoint 0x%02x of %s keeps failing (%s); reading stops",
                     m_endpoints.inAddress, qPrintable(m_device->name()),
                     qPrintable(transferStatusText(usb->status)));
            again = false;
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
    kxusb::UsbTransferCompletion completion{static_cast<std::uint32_t>(std::max(0, usb->actual_length)),
                                            hresultFromTransferStatus(usb->status)};
    // A short transfer is a failure: part of a message never reached the device.
    if (usb->status == LIBUSB_TRANSFER_COMPLETED && usb->actual_length != usb->length)
        completion.status = E_IO;
    if (kxcom::FAILED(completion.status) && usb->status != LIBUSB_TRANSFER_CANCELLED)
        qWarning("USB driver: sending %d bytes to %s ended after %d bytes: %s", usb->length,
                 qPrintable(m_device->name()), usb->actual_length, qPrintable(transferStatusText(usb->status)));
    reportSendCompletion(m_completion, completion, usb->buffer, t->context);

    std::shared_ptr<BulkPortCore> keepAlive; // released after the lock below
    std::lock_guard<std::mutex> lock(m_mutex);
    if (usb->status == LIBUSB_TRANSFER_NO_DEVICE)
        m_gone = true;
    keepAlive = retireLocked(t);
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
