/*
 * Turns the driver's completion callback into a flag plus a wake, and its own execute() turns that
 * flag into one transferCompleted() call on the OutThread. Several completions that arrive before
 * a run therefore collapse into a single call.
 */
#include "transport/SendObserverThread.h"

#include "transport/OutThread.h"

SendObserverThread::SendObserverThread(OutThread* outThread)
    : IntervalThread(-1, "SendOb")
    , m_outThread(outThread)
{
}

SendObserverThread::~SendObserverThread()
{
    stop();
}

kxcom::HRESULT SendObserverThread::QueryInterface(kxcom::REFIID, void**)
{
    return kxcom::E_FAIL;
}

kxcom::HRESULT SendObserverThread::onPortEvent(std::uint32_t, std::uint32_t code, void* param, void* extra)
{
    if (code != kxusb::kPortEventSendComplete)
        return kxcom::E_FAIL;
    // extra is the transfer buffer given to send as its context.
    if (param && extra)
        kxcom::CoTaskMemFree(extra);
    // Stored before the wake, so the run that the wake triggers sees it.
    m_completionReported.store(true);
    wake();
    return kxcom::S_OK;
}

void SendObserverThread::execute()
{
    if (m_outThread && m_completionReported.exchange(false))
        m_outThread->transferCompleted();
}
