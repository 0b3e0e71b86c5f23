#pragma once
// A scripted bulk port for the transport tests. It records every transfer, answers send with
// scripted results, and reports completions and received blocks on a driver thread of its own
// (or, if asked, completes from inside send). After setObserver(0, x) returns, x is not called
// any more, as a real driver guarantees.

#include "transport/UsbDriver.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using uchar = unsigned char;

class FakeBulkPort : public kxusb::IUsbBulkPort {
public:
    enum class Completion {
        Manual,   // completeAll() reports them
        OnThread, // each accepted transfer is completed on the driver thread
        InSend,   // reported from inside send, on the caller's thread
    };

    struct Transfer {
        std::uint32_t mode;
        std::vector<uchar> bytes;
        bool contextIsBuffer;
        kxcom::HRESULT result;
    };

    explicit FakeBulkPort(Completion completion = Completion::Manual);
    ~FakeBulkPort() override;

    kxcom::HRESULT QueryInterface(kxcom::REFIID iid, void** object) override;
    kxcom::ULONG AddRef() override { return 2; }
    kxcom::ULONG Release() override { return 1; }
    kxcom::HRESULT setObserver(std::uint32_t code, kxusb::IUsbBulkPortObserver* observer) override;
    kxcom::HRESULT send(std::uint32_t mode, std::uint32_t length, void* data, void* context) override;

    // Every accepted transfer comes back as a received block, as from a device that echoes.
    void setLoopback(bool on);
    // Results for the next sends, in order; afterwards S_OK.
    void scriptResults(std::vector<kxcom::HRESULT> results);
    // Reports every outstanding transfer complete, on the driver thread.
    void completeAll();
    // Delivers one received block to the receive observer, on the driver thread.
    void deliver(std::vector<uchar> block);
    // Runs on the driver thread after everything posted before it.
    void post(std::function<void()> job);
    // Runs at the end of every accepted send, on the caller's thread, before send returns:
    // a driver that is slow to return.
    void setBeforeReturn(std::function<void()> hook);

    std::vector<Transfer> transfers();
    int transferCount();
    int outstandingCount();
    int completionsReported();
    std::vector<std::pair<std::uint32_t, kxusb::IUsbBulkPortObserver*>> observerCalls();
    // True when the driver thread has nothing left to do.
    bool idle();

private:
    void completeOne(void* context, std::uint32_t length);
    void worker();

    const Completion m_completion;

    std::mutex m_mutex; // guards everything below except the observers
    std::vector<kxcom::HRESULT> m_script;
    std::vector<Transfer> m_transfers;
    std::vector<std::pair<void*, std::uint32_t>> m_outstanding;
    std::vector<std::pair<std::uint32_t, kxusb::IUsbBulkPortObserver*>> m_observerCalls;
    int m_completions = 0;
    bool m_loopback = false;
    std::function<void()> m_beforeReturn;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_quit = false;
    std::condition_variable m_jobsChanged;

    std::mutex m_observerMutex; // held while an observer is called or changed
    kxusb::IUsbBulkPortObserver* m_receiver = nullptr;
    kxusb::IUsbBulkPortObserver* m_completer = nullptr;

    std::thread m_thread;
};
