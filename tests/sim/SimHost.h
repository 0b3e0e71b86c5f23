#pragma once
// A minimal host for the virtual KX40T in tests: opens its port through the driver interfaces,
// sends with the messages library and collects what the device delivers, as the updater's
// transport would, but synchronously.

#include "drivers/sim/SimDevice.h"
#include "drivers/sim/SysexStreamSplitter.h"
#include "messages/BulkDump.h"
#include "messages/MessageSink.h"
#include "messages/ParameterChange.h"
#include "platform/RefCounted.h"
#include "transport/UsbDriver.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class RecordingObserver : public kxcom::RefCounted<kxusb::IUsbBulkPortObserver> {
public:
    kxcom::HRESULT QueryInterface(const kxcom::IID& iid, void** object) override;
    // Code 1: records the block. Code 4: records the completion and frees the transfer buffer.
    kxcom::HRESULT onPortEvent(std::uint32_t, std::uint32_t code, void* param, void* extra) override;

    std::vector<std::vector<uchar>> deliveries() const;
    std::vector<kxusb::UsbTransferCompletion> completions() const;
    bool calledOn(std::thread::id thread) const;
    // Waits until more than `seen` deliveries exist.
    bool waitForDelivery(size_t seen, int timeoutMs) const;
    bool waitForCompletions(size_t count, int timeoutMs) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::vector<uchar>> m_deliveries;
    std::vector<kxusb::UsbTransferCompletion> m_completions;
    std::set<std::thread::id> m_threads;
};

class SimHost : public MessageSink {
public:
    // Over a device manager of its own for this device.
    explicit SimHost(std::shared_ptr<SimDevice> device);
    ~SimHost() override;

    bool connect();
    void disconnect();
    bool isConnected() const { return m_port != nullptr; }
    // After update-mode entry or restart: waits until the device is back as a new device and connects.
    bool reconnect(quint64 oldSession, int timeoutMs = 5000);

    bool sendMessage(const std::vector<uchar>& message) override;
    void onReply(int, const uchar*, int) override {}
    kxcom::HRESULT lastSendResult() const { return m_lastSend; }

    // The next complete message from the device, or empty after timeoutMs.
    std::vector<uchar> nextMessage(int timeoutMs = 5000);
    // True when no further message arrives within timeoutMs.
    bool silentFor(int timeoutMs) { return nextMessage(timeoutMs).empty(); }

    SimDevice& device() { return *m_device; }
    kxusb::IUsbDeviceManager* manager() { return m_manager; }
    RecordingObserver* observer() { return m_observer; }
    const std::vector<uchar>& sentBytes() const { return m_sent; }
    std::vector<uchar> receivedBytes() const;

    ParameterChange params{this};
    BulkDump bulk{this};

private:
    std::shared_ptr<SimDevice> m_device;
    kxusb::IUsbDeviceManager* m_manager = nullptr;
    kxusb::IUsbDevice* m_usbDevice = nullptr;
    kxusb::IUsbBulkPort* m_port = nullptr;
    RecordingObserver* m_observer = nullptr;
    kxcom::HRESULT m_lastSend = kxcom::S_OK;
    std::vector<uchar> m_sent;
    size_t m_consumed = 0; // deliveries already fed to the splitter
    SysexStreamSplitter m_splitter;
    std::deque<std::vector<uchar>> m_messages;
};

// The eCmd_* id a device reply stands for (by its command or type byte), 0 when none.
int replyCommand(const std::vector<uchar>& message);
// Status byte of a reply of the catalogue (-1 when the layout is not the expected one).
int replyStatus(int cmdId, const std::vector<uchar>& message);
