/*
 * Implements the scripted port declared in the header around one worker thread and two mutexes.
 * send records every call and takes the next scripted result. For an accepted transfer it may also
 * hand back a loopback block and a completion. deliver, completeAll and OnThread completions all
 * go through post, so the worker runs them in the order they were posted. m_mutex guards the
 * recorded state and the job queue. m_observerMutex is held while an observer is changed or
 * called, so a withdrawal in setObserver waits for any callback in progress.
 */
#include "FakeBulkPort.h"

FakeBulkPort::FakeBulkPort(Completion completion)
    : m_completion(completion)
    , m_thread([this] { worker(); })
{
}

FakeBulkPort::~FakeBulkPort()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_quit = true;
    }
    m_jobsChanged.notify_all();
    // join returns only after every queued job has run, because the worker leaves its loop only on
    // an empty queue; OnThread completions therefore drop their entries before the loop below
    // frees what is left.
    m_thread.join();
    // Transfers never completed: this driver gives their buffers back to the heap itself.
    for (const auto& transfer : m_outstanding)
        kxcom::CoTaskMemFree(transfer.first);
}

kxcom::HRESULT FakeBulkPort::QueryInterface(kxcom::REFIID iid, void** object)
{
    // A null out pointer gets E_POINTER and nothing is written.
    if (!object)
        return kxcom::E_POINTER;
    if (iid == kxcom::IID_IUnknown || iid == kxusb::IID_IUsbBulkPort) {
        *object = static_cast<kxusb::IUsbBulkPort*>(this);
        return kxcom::S_OK;
    }
    *object = nullptr;
    return kxcom::E_NOINTERFACE;
}

kxcom::HRESULT FakeBulkPort::setObserver(std::uint32_t code, kxusb::IUsbBulkPortObserver* observer)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Every call is recorded in order, withdrawals and unknown codes included, before any slot
        // changes.
        m_observerCalls.emplace_back(code, observer);
    }
    std::lock_guard<std::mutex> guard(m_observerMutex);
    if (code == kxusb::kObserverReceive) {
        m_receiver = observer;
    } else if (code == kxusb::kObserverCompletion) {
        m_completer = observer;
    } else if (code == kxusb::kObserverWithdraw) {
        // A withdrawal clears only a slot that holds this same observer; any other code is
        // recorded but changes nothing.
        if (m_receiver == observer)
            m_receiver = nullptr;
        if (m_completer == observer)
            m_completer = nullptr;
    }
    return kxcom::S_OK;
}

kxcom::HRESULT FakeBulkPort::send(std::uint32_t mode, std::uint32_t length, void* data, void* context)
{
    kxcom::HRESULT result = kxcom::S_OK;
    bool loopback = false;
    std::function<void()> beforeReturn;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Entries are used front first, refused ones included; once the script is empty every send
        // gets S_OK.
        if (!m_script.empty()) {
            result = m_script.front();
            m_script.erase(m_script.begin());
        }
        const auto* bytes = static_cast<const uchar*>(data);
        // Recorded before the acceptance check, so refused transfers also appear in transfers()
        // with their result.
        m_transfers.push_back({mode, std::vector<uchar>(bytes, bytes + length), context == data, result});
        // E_PENDING counts as accepted, as do success codes such as S_FALSE.
        const bool accepted = kxcom::SUCCEEDED(result) || result == kxcom::E_PENDING;
        if (!accepted)
            return result;
        // InSend transfers are never listed, because their completion comes before send returns.
        if (m_completion != Completion::InSend)
            m_outstanding.emplace_back(context, length);
        loopback = m_loopback;
        beforeReturn = m_beforeReturn;
    }
    // The block is copied here, before a completion below can free a buffer passed as its own
    // context.
    if (loopback)
        deliver(std::vector<uchar>(static_cast<const uchar*>(data), static_cast<const uchar*>(data) + length));
    // The job removes the first entry with this context before reporting, so a later completeAll
    // cannot report it a second time.
    if (m_completion == Completion::OnThread)
        post([this, context, length] {
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                for (auto it = m_outstanding.begin(); it != m_outstanding.end(); ++it) {
                    if (it->first == context) {
                        m_outstanding.erase(it);
                        break;
                    }
                }
            }
            completeOne(context, length);
        });
    else if (m_completion == Completion::InSend)
        completeOne(context, length);
    // Called outside m_mutex, so the hook may call back into the port.
    if (beforeReturn)
        beforeReturn();
    return result;
}

void FakeBulkPort::setBeforeReturn(std::function<void()> hook)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_beforeReturn = std::move(hook);
}

void FakeBulkPort::completeOne(void* context, std::uint32_t length)
{
    kxusb::UsbTransferCompletion completion{length, kxcom::S_OK};
    {
        std::lock_guard<std::mutex> guard(m_observerMutex);
        // The callback runs under m_observerMutex, so a withdrawal blocks until it returns.
        if (m_completer)
            m_completer->onPortEvent(0, kxusb::kPortEventSendComplete, &completion, context);
        else
            kxcom::CoTaskMemFree(context); // nobody listens: the driver frees it
    }
    std::lock_guard<std::mutex> guard(m_mutex);
    // Counted whether an observer took the completion or the port freed the context itself.
    ++m_completions;
}

void FakeBulkPort::setLoopback(bool on)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_loopback = on;
}

void FakeBulkPort::scriptResults(std::vector<kxcom::HRESULT> results)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_script = std::move(results);
}

void FakeBulkPort::completeAll()
{
    post([this] {
        std::vector<std::pair<void*, std::uint32_t>> done;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            // The swap takes the whole list at once; transfers sent while these are being reported
            // wait for a later completeAll.
            done.swap(m_outstanding);
        }
        for (const auto& transfer : done)
            completeOne(transfer.first, transfer.second);
    });
}

void FakeBulkPort::deliver(std::vector<uchar> block)
{
    post([this, block = std::move(block)] {
        // The lambda owns the block, so the pointer stays valid only for the duration of this
        // call.
        kxusb::UsbReceivedBlock received{static_cast<std::uint32_t>(block.size()), block.data()};
        std::lock_guard<std::mutex> guard(m_observerMutex);
        if (m_receiver)
            m_receiver->onPortEvent(0, kxusb::kPortEventReceived, &received, nullptr);
    });
}

void FakeBulkPort::post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_jobsChanged.notify_all();
}

std::vector<FakeBulkPort::Transfer> FakeBulkPort::transfers()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_transfers;
}

int FakeBulkPort::transferCount()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return static_cast<int>(m_transfers.size());
}

int FakeBulkPort::outstandingCount()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return static_cast<int>(m_outstanding.size());
}

int FakeBulkPort::completionsReported()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_completions;
}

std::vector<std::pair<std::uint32_t, kxusb::IUsbBulkPortObserver*>> FakeBulkPort::observerCalls()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_observerCalls;
}

bool FakeBulkPort::idle()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // m_busy covers a job that has already left the queue but is still running.
    return m_jobs.empty() && !m_busy;
}

void FakeBulkPort::worker()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    for (;;) {
        m_jobsChanged.wait(guard, [this] { return m_quit || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // quit once the work is done
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        // The job runs without m_mutex, because completions and deliveries take that mutex
        // themselves.
        guard.unlock();
        job();
        guard.lock();
        m_busy = false;
    }
}
