// CommandManager: the process sequencer. Each task is a chain of processes; each result,
// whatever its source, arrives as one handleNotify call and moves the chain on, retries the
// current process or ends the task with commandDone.

#include "engine/CommandManager.h"

#include "messages/CommandIds.h"
#include "messages/Trace.h"
#include "updatefile/UFAreaData.h"
#include "updatefile/UFSector.h"
#include "updatefile/UpdateFile.h"

namespace {

const char* const kProcessTraces[] = {
    "\n*** process -- eProcess_None",
    "\n*** process -- eProcess_UpdateModeEntryRequest",
    "\n*** process -- eProcess_PortSearch",
    "\n*** process -- eProcess_ModelNameRequest",
    "\n*** process -- eProcess_VersionNumberRequest",
    "\n*** process -- eProcess_MetaDataTransmit",
    "\n*** process -- eProcess_UpdateAreaSettingRequest------------------",
    nullptr, // eProcess_UpdateDataTransmit carries sector and block
    "\n*** process -- eProcess_UpdateAreaStatus",
    "\n*** process -- eProcess_SectorEraseAndUpdateRequest",
    "\n*** process -- eProcess_ChecksumNotify",
    "\n*** process -- eProcess_RestartRequest",
    "\n*** process -- eProcess_CompoundMetaDataTransmit",
    "\n*** process -- eProcess_SectorEraseRequest",
    "\n*** process -- eProcess_SectorUpdateRequest",
};

void traceProcess(int process)
{
    KX40T_TRACE("%s", kProcessTraces[process]);
}

// handshakeFlags bit 0: model name answered; bit 1: update-mode entry answered.
constexpr quint8 kHandshakeFailed = 0x80;

void traceNg()
{
    KX40T_TRACE("         --- NG");
}

} // namespace

void CommandManager::startTask(int task)
{
    if (task < eTask_ReadVersion || task > eTask_Restart)
        return;
    m_currentTask = task;
    m_taskRunning = true;

    switch (task) {
    case eTask_ReadVersion:
        if (!connectPort()) {
            finishCommand(true, eCmd_PortSearch);
            return;
        }
        finishCommand(false, eCmd_PortSearch);
        m_currentProcess = eProcess_VersionNumberRequest;
        traceProcess(eProcess_VersionNumberRequest);
        issueRequest(eCmd_VersionNumber, 0, 0, 0);
        break;
    case eTask_Update:
        // Nothing selected would leave the update without an area to start with; say so
        // before the device is taken into update mode.
        if (!hasAreasToUpdate()) {
            KX40T_TRACE("  no area selected for the update");
            finishCommand(true, eCmd_MetaDataTransmit);
            return;
        }
        m_statusRetryCount = 2;
        startUpdateFromEntry();
        break;
    case eTask_Restart:
        m_currentProcess = eProcess_RestartRequest;
        traceProcess(eProcess_RestartRequest);
        issueRequest(eCmd_Restart, 0, 0, 0);
        m_currentProcess = eProcess_PortSearch;
        traceProcess(eProcess_PortSearch);
        startPortPolling();
        break;
    }
    checkWaitIsGuarded();
}

void CommandManager::stopTask()
{
    stopAllTimers();
    m_taskRunning = false;
    m_currentProcess = eProcess_None;
    KX40T_TRACE("  task stopped : task=%d", m_currentTask);
}

// The update from its first request: update-mode entry (guarded by timer2), then port polling.
void CommandManager::startUpdateFromEntry()
{
    m_currentProcess = eProcess_UpdateModeEntryRequest;
    traceProcess(eProcess_UpdateModeEntryRequest);
    issueRequest(eCmd_UpdateModeEntry, 0, 0, 0);
    m_currentProcess = eProcess_PortSearch;
    traceProcess(eProcess_PortSearch);
    startPortPolling();
}

void CommandManager::startProcess(int process)
{
    if (process < eProcess_None || process > eProcess_SectorUpdateRequest)
        return;
    m_currentProcess = process;
    if (process == eProcess_UpdateDataTransmit)
        KX40T_TRACE("\n*** process -- eProcess_UpdateDataTransmit sect=%d block=%d", m_currentSector, m_currentBlock);
    else
        traceProcess(process);

    switch (process) {
    case eProcess_None:
        break;
    case eProcess_UpdateModeEntryRequest:
        issueRequest(eCmd_UpdateModeEntry, 0, 0, 0);
        break;
    case eProcess_PortSearch:
        startPortPolling();
        break;
    case eProcess_ModelNameRequest:
        m_handshakeFlags = 0;
        startModelNamePolling();
        break;
    case eProcess_VersionNumberRequest:
        issueRequest(eCmd_VersionNumber, 0, 0, 0);
        break;
    case eProcess_UpdateDataTransmit:
        issueRequest(eCmd_UpdateDataTransmit, m_currentArea, m_currentSector, m_currentBlock);
        break;
    case eProcess_UpdateAreaStatus:
        issueRequest(eCmd_UpdateAreaStatus, 0, 0, 0);
        break;
    case eProcess_RestartRequest:
        issueRequest(eCmd_Restart, 0, 0, 0);
        break;
    default: // 5, 6, 9, 10, 12, 13, 14 issue the command of the same number
        issueRequest(process, m_currentArea, m_currentSector, 0);
        break;
    }
}

bool CommandManager::acceptsResult(int cmdId) const
{
    switch (m_currentProcess) {
    case eProcess_None:
    case eProcess_UpdateModeEntryRequest:
        return true;
    case eProcess_PortSearch:
        return cmdId == eCmd_PortSearch;
    case eProcess_ModelNameRequest:
        return cmdId == eCmd_ModelName || cmdId == eCmd_UpdateModeEntry;
    case eProcess_VersionNumberRequest:
        return cmdId == eCmd_VersionNumber;
    case eProcess_RestartRequest:
        return false;
    case eProcess_CompoundMetaDataTransmit:
        return cmdId == eCmd_CompoundMetaDataTransmit && m_multiArea == 1;
    default:
        // Processes 5 to 10, 13 and 14 wait for the command of the same number.
        return cmdId == m_currentProcess;
    }
}

void CommandManager::handleNotify(int cmdId, quint8 status)
{
    // A result the current process does not expect is dropped without a trace.
    if (!acceptsResult(cmdId))
        return;
    const bool ok = status == 0;
    switch (m_currentProcess) {
    case eProcess_None:
        KX40T_TRACE("<--- notify -- eProcess_None");
        break;

    case eProcess_UpdateModeEntryRequest:
        KX40T_TRACE("<--- notify -- eProcess_UpdateModeEntryRequest");
        break;

    case eProcess_PortSearch:
        KX40T_TRACE("%s", qPrintable(QStringLiteral("<--- notify -- eProcess_PortSearch task%1").arg(m_currentTask + 1)));
        if (!ok) {
            traceNg();
            finishCommand(true, eCmd_PortSearch);
            return;
        }
        KX40T_TRACE("         --- OK");
        finishCommand(false, eCmd_PortSearch);
        if (m_currentTask == eTask_Update)
            startProcess(eProcess_ModelNameRequest);
        else
            startProcess(eProcess_VersionNumberRequest);
        break;

    case eProcess_ModelNameRequest:
        handleModelNameStep(cmdId, status);
        break;

    case eProcess_VersionNumberRequest:
        if (!ok) {
            traceNg();
            finishCommand(true, eCmd_VersionNumber);
            return;
        }
        KX40T_TRACE("<--- notify -- eCmd_VersionNumber");
        finishCommand(false, eCmd_VersionNumber);
        if (m_currentTask != eTask_Update)
            return;
        m_progressEnabled = true;
        m_currentSector = 0;
        m_progressValue = 0;
        m_currentArea = firstSelectedArea();
        if (m_currentArea > areaCount()) {
            KX40T_TRACE("  no area selected for the update");
            finishCommand(true, eCmd_MetaDataTransmit);
            return;
        }
        startProcess(m_multiArea == 1 ? eProcess_CompoundMetaDataTransmit : eProcess_MetaDataTransmit);
        break;

    case eProcess_MetaDataTransmit:
        if (!ok) {
            traceNg();
            finishCommand(true, eCmd_MetaDataTransmit);
            return;
        }
        KX40T_TRACE("<--- notify -- eCmd_MetaDataTransmit");
        finishCommand(false, eCmd_MetaDataTransmit);
        m_currentSector = 0;
        m_retryCount = 2;
        startProcess(eProcess_UpdateAreaSettingRequest);
        break;

    case eProcess_UpdateAreaSettingRequest: {
        if (!ok) {
            retryOrFail(cmdId);
            return;
        }
        KX40T_TRACE("<--- notify -- eCmd_UpdateAreaSetting");
        m_retryCount = 2;
        m_currentBlock = 0;
        const UFAreaData* area = m_updateFile->area(m_currentArea - 1);
        m_sectorsInArea = area != nullptr ? area->sectorCount() : 0;
        if (m_sectorsInArea <= 0) {
            KX40T_TRACE("  area %d has no sectors", m_currentArea - 1);
            finishCommand(true, eCmd_UpdateAreaSetting);
            return;
        }
        finishCommand(false, eCmd_UpdateAreaSetting);
        const UFSector* sector = area->sector(m_currentSector);
        m_blocksInSector = sector != nullptr ? sector->blockCount() : 0;
        if (m_blocksInSector <= 0) {
            KX40T_TRACE("  sector %d has no blocks", m_currentSector);
            finishCommand(true, eCmd_UpdateAreaSetting);
            return;
        }
        startProcess(eProcess_UpdateDataTransmit);
        break;
    }

    case eProcess_UpdateDataTransmit:
        if (!ok) {
            retryOrFail(cmdId); // the same block again
            return;
        }
        KX40T_TRACE("<--- notify -- eCmd_UpdateDataTransmit");
        if (m_currentSector >= m_sectorsInArea) {
            KX40T_TRACE("  data result after the last sector");
            finishCommand(true, eCmd_UpdateDataTransmit);
            return;
        }
        // The next block (built while this one waited) leaves before the progress is
        // reported; its request follows as usual and does not send it again.
        if (m_currentBlock + 1 < m_blocksInSector)
            sendPreparedDataBlock(m_currentArea, m_currentSector, m_currentBlock + 1);
        emit updateDataTransmitted(m_currentArea, m_currentSector, m_currentBlock);
        finishCommand(false, eCmd_UpdateDataTransmit);
        if (m_progressEnabled && m_progressValue < m_progressTotal) {
            ++m_progressValue;
            emit progressValueChanged(m_progressValue);
        }
        ++m_currentBlock;
        m_retryCount = 2;
        startProcess(m_currentBlock < m_blocksInSector ? eProcess_UpdateDataTransmit : eProcess_UpdateAreaStatus);
        break;

    case eProcess_UpdateAreaStatus:
        if (!ok) {
            // The sector is sent again from its settings; counting resumes at its next OK status.
            m_progressEnabled = false;
            traceNg();
            if (m_statusRetryCount > 0) {
                --m_statusRetryCount;
                startProcess(eProcess_UpdateAreaSettingRequest);
            } else {
                finishCommand(true, eCmd_UpdateAreaStatus);
            }
            return;
        }
        KX40T_TRACE("<--- notify -- eCmd_UpdateAreaStatus");
        finishCommand(false, eCmd_UpdateAreaStatus);
        m_progressEnabled = true;
        if (isSeparateEraseArea(m_currentArea - 1)) {
            m_retryCount = 2;
            m_rewritingErasedSector = false;
            startProcess(eProcess_SectorEraseRequest);
        } else {
            startProcess(eProcess_SectorEraseAndUpdateRequest);
        }
        break;

    case eProcess_SectorEraseAndUpdateRequest:
        if (!ok) {
            retryOrFail(cmdId);
            return;
        }
        KX40T_TRACE("<--- notify -- eCmd_SectorEraseAndUpdate");
        finishCommand(false, eCmd_SectorEraseAndUpdate);
        nextSector();
        break;

    case eProcess_ChecksumNotify:
        if (!ok) {
            traceNg();
            finishCommand(true, eCmd_ChecksumNotify);
            return;
        }
        if (m_multiArea == 1 && m_currentArea < areaCount()) {
            m_currentArea = nextSelectedArea();
            if (m_currentArea <= areaCount()) {
                m_currentSector = 0;
                m_retryCount = 2;
                startProcess(eProcess_MetaDataTransmit);
                return;
            }
        }
        finishCommand(false, eCmd_ChecksumNotify);
        break;

    case eProcess_RestartRequest:
        break;

    case eProcess_CompoundMetaDataTransmit:
        if (!ok) {
            traceNg();
            finishCommand(true, eCmd_CompoundMetaDataTransmit);
            return;
        }
        KX40T_TRACE("<--- notify -- eCmd_CompoundMetaDataTransmit");
        m_currentSector = 0;
        m_retryCount = 2;
        finishCommand(false, eCmd_CompoundMetaDataTransmit);
        startProcess(eProcess_MetaDataTransmit);
        break;

    case eProcess_SectorEraseRequest:
        if (!ok) {
            retryOrFail(cmdId);
            return;
        }
        KX40T_TRACE("<--- notify -- eCmd_SectorErase");
        finishCommand(false, eCmd_SectorErase);
        // An erase made for a write retry spends the write's remaining tries, or a write that
        // keeps failing would be erased and tried again for ever.
        if (!m_rewritingErasedSector)
            m_retryCount = 2;
        startProcess(eProcess_SectorUpdateRequest);
        break;

    case eProcess_SectorUpdateRequest:
        if (!ok) {
            // The first try may have written the sector (only its reply was lost), and the
            // device refuses a write to flash that is not erased: a retry starts at the erase.
            traceNg();
            if (m_retryCount > 0) {
                --m_retryCount;
                m_rewritingErasedSector = true;
                startProcess(eProcess_SectorEraseRequest);
            } else {
                finishCommand(true, cmdId);
            }
            return;
        }
        KX40T_TRACE("<--- notify -- eCmd_SectorUpdate");
        m_rewritingErasedSector = false;
        finishCommand(false, eCmd_SectorUpdate);
        nextSector();
        break;

    default:
        break;
    }
}

// Model name first (ends the polling), then the update-mode entry answer; between the two
// only timer2 guards the wait.
void CommandManager::handleModelNameStep(int cmdId, quint8 status)
{
    // The handshake has failed and said so; whatever answer still comes (the entry answer that
    // follows a failed model name, a late poll answer) must not report it a second time.
    if (m_handshakeFlags & kHandshakeFailed)
        return;
    if (status != 0) {
        traceNg();
        // Whatever still runs (timer2 beside a failed model name, or the polling beside a failed
        // entry answer) would report the same failure again.
        stopAllTimers();
        m_handshakeFlags |= kHandshakeFailed;
        finishCommand(true, eCmd_ModelName);
        return;
    }
    if (cmdId == eCmd_ModelName) {
        m_handshakeFlags |= 1;
        KX40T_TRACE("<--- notify -- eCmd_ModelName");
    } else {
        m_handshakeFlags |= 2;
        KX40T_TRACE("<--- notify -- eCmd_UpdateModeEntry");
    }
    if (m_handshakeFlags == 3) {
        startProcess(eProcess_VersionNumberRequest);
    } else if (m_handshakeFlags == 2) {
        traceNg();
        stopAllTimers();
        m_handshakeFlags |= kHandshakeFailed;
        finishCommand(true, eCmd_ModelName);
    }
}

void CommandManager::retryOrFail(int cmdId)
{
    traceNg();
    if (m_retryCount > 0) {
        --m_retryCount;
        startProcess(m_currentProcess);
    } else {
        finishCommand(true, cmdId);
    }
}

void CommandManager::nextSector()
{
    ++m_currentSector;
    startProcess(m_currentSector < m_sectorsInArea ? eProcess_UpdateAreaSettingRequest : eProcess_ChecksumNotify);
}

void CommandManager::finishCommand(bool error, int cmdId)
{
    // Before the emit: the receiver may start the next task from inside it.
    const bool endsTask = error || (m_currentTask == eTask_Update ? cmdId == eCmd_ChecksumNotify
                                                                  : cmdId == eCmd_VersionNumber);
    if (endsTask)
        m_taskRunning = false;
    int result = 0;
    emit commandDone(error, cmdId, &result);
    if (!error || result != 1 || cmdId < 1 || cmdId > 14)
        return;
    if (cmdId == eCmd_UpdateModeEntry || cmdId == eCmd_Restart)
        return;
    m_taskRunning = true;
    if (cmdId == eCmd_ChecksumNotify) {
        // The area's checksum was refused: write the whole area again from its first sector.
        m_progressValue = areaProgressStart();
        m_currentSector = 0;
        m_statusRetryCount = 2;
        m_currentProcess = eProcess_UpdateAreaSettingRequest;
        traceProcess(eProcess_UpdateAreaSettingRequest);
        issueRequest(eCmd_UpdateAreaSetting, m_currentArea, 0, 0);
        return;
    }
    m_currentTask = eTask_Update;
    m_statusRetryCount = 2;
    startUpdateFromEntry();
}
