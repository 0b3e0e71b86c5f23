#pragma once
// The virtual KX40T: the device model on its own driver thread, with a timed event queue for
// link transfers, flash work and bus drops, its bulk ports, faults on demand, the wire capture
// and the state file. The driver component (SimDriver) exposes it through the driver interfaces;
// tests and tools configure and inspect it through this class.
//
// Everything the host sees arrives on the device thread: received blocks (code 1) and transfer
// completions (code 4), never inside send(). Withdrawing an observer or closing a port waits
// until a notification in progress has returned (unless called from inside one), so the host
// may destroy an observer right after withdrawing it. Ports must not be released from inside a
// notification when that would drop the last reference to the device.

#include "drivers/sim/SimCapture.h"
#include "drivers/sim/SimDeviceModel.h"
#include "drivers/sim/SimDeviceState.h"
#include "drivers/sim/SimLinkTiming.h"
#include "drivers/sim/SimSettings.h"
#include "drivers/sim/SysexStreamSplitter.h"
#include "transport/UsbDriver.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class SimDevice {
public:
    using Clock = std::chrono::steady_clock;

    explicit SimDevice(const SimSettings& settings = SimSettings());
    SimDevice(const SimSettings& settings, const SimDeviceState& state);
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    // A device configured by a settings string (KX40T_SIM syntax), with a capture file and a
    // state file when the paths are not empty. Null with *error on bad settings, a capture file
    // that cannot be opened or a damaged state file.
    static std::shared_ptr<SimDevice> create(const QString& settings, const QString& capturePath,
                                             const QString& statePath, QString* error);
    static std::shared_ptr<SimDevice> create(const SimSettings& settings, const QString& capturePath,
                                             const QString& statePath, QString* error);
    // The same from KX40T_SIM, KX40T_SIM_CAPTURE and KX40T_SIM_STATE.
    static std::shared_ptr<SimDevice> fromEnvironment(QString* error);

    // Appends every transfer to this file from now on.
    bool setCaptureFile(const QString& path, QString* error);
    // Loads the device from this file when it exists (its areas replace the configured ones),
    // otherwise writes the current state there; from then on saves after every change. The
    // file is locked for the device's life; a file in use, one that cannot be written or is
    // not a regular file is refused.
    bool attachStateFile(const QString& path, QString* error);
    // Why the state file does not hold the device's current state (the last save failed; the
    // file keeps the state of the last good save), or empty. Waits for a save under way.
    QString stateFileProblem();
    void setFaults(const SimFaults& faults);

    bool isOnBus() const;
    // Pulls the cable: off the bus (open ports dead, transfers refused) until plugIn().
    void unplug();
    void plugIn();

    SimDeviceState state() const;
    SimSettings settings() const;
    // Why the device refused the last request it refused (for diagnostics).
    QString lastRefusal() const;
    // Host-to-device data-block messages seen so far.
    int dataBlocksSeen() const;

    // --- used by the driver component ---
    // Identifies the current stay on the bus; ports opened in an earlier one are dead.
    quint64 busSession() const;
    // A port id, or -1 when the device is not on the bus in that session.
    int openPort(quint64 session);
    void closePort(int port);
    kxcom::HRESULT setObserver(int port, std::uint32_t code, kxusb::IUsbBulkPortObserver* observer);
    kxcom::HRESULT send(int port, std::uint32_t mode, std::uint32_t length, void* data, void* context);

private:
    struct Port {
        quint64 session = 0;
        kxusb::IUsbBulkPortObserver* receiver = nullptr;   // one reference held
        kxusb::IUsbBulkPortObserver* completer = nullptr;  // one reference held
        SysexStreamSplitter splitter;
    };
    struct Event {
        enum Kind { Completion, HostMessages, Delivery, BusReturn } kind = Completion;
        int port = 0;
        quint64 session = 0;
        std::vector<std::vector<uchar>> messages;
        std::vector<uchar> bytes;
        void* context = nullptr;
        void* data = nullptr;
        std::uint32_t mode = 0;
        std::uint32_t length = 0;
    };
    using EventKey = std::pair<Clock::time_point, quint64>;
    struct Callout {
        kxusb::IUsbBulkPortObserver* observer = nullptr; // one reference held for the call
        std::uint32_t code = 0;
        std::vector<uchar> bytes;
        kxusb::UsbTransferCompletion completion{0, 0};
        void* context = nullptr;
    };

    void start();
    void run();
    EventKey schedule(Clock::time_point due, Event event);
    void process(Clock::time_point due, Event& event, std::vector<Callout>* callouts, bool* saveState);
    void handleHostMessages(Event& event, bool* saveState);
    void scheduleReply(int port, const SimReply& reply, Clock::time_point now);
    // Off the bus; back after awayMs when comeBack is set.
    void leaveBus(bool comeBack, int awayMs = 0);
    void waitForCallouts(std::unique_lock<std::mutex>& lock);
    bool onDeviceThread() const;
    static void freeOrphan(const Event& event);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;       // the device thread waits here for events
    std::condition_variable m_calloutsDone;
    bool m_stop = false;
    bool m_calloutsRunning = false;
    bool m_wakePending = false;           // an event now comes first; wake the thread after unlocking
    std::thread m_thread;

    SimDeviceModel m_model;
    SimLinkTiming m_link;
    SimCapture m_capture;
    QString m_statePath;
    std::unique_ptr<SimStateFileLock> m_stateLock;
    QString m_stateProblem;               // the last save's failure; empty after a good save

    bool m_onBus = true;
    quint64 m_session = 1;
    quint64 m_sessionCounter = 1;
    quint64 m_dropId = 0;                 // a bus return is valid only for the latest drop
    int m_dataBlocks = 0;

    std::map<int, Port> m_ports;
    int m_nextPort = 1;
    std::map<EventKey, Event> m_events;
    quint64 m_nextSeq = 0;
    std::optional<EventKey> m_openMerge;  // delivery still collecting merged replies
    Clock::time_point m_lastReplyReady{};  // replies leave in the order the device made them
};
