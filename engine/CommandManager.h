#pragma once
// The update protocol engine: runs each task as a chain of processes, issues the device
// requests, guards them with time-outs and polls, retries failed steps and reports results.
// One class, split by concern over CommandManager.cpp (lifetime, replies, timers, sending),
// Sequencer.cpp, Requests.cpp, AreaSelection.cpp and PortDiscovery.cpp.

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <mutex>
#include <vector>

#include "messages/MessageSink.h"
#include "messages/ReplyDecoders.h"
#include "updatefile/UFAreaData.h"

class UpdateFile;
class ParameterChange;
class BulkDump;
class OutThread;
class UsbBulkPortObserver;
class QEvent;
class QTimerEvent;

namespace kxusb {
class IUsbDeviceManager;
class IUsbDevice;
class IUsbBulkPort;
}

// Processes of the sequencer; each issues the request named after it.
enum {
    eProcess_None = 0,
    eProcess_UpdateModeEntryRequest = 1,
    eProcess_PortSearch = 2,
    eProcess_ModelNameRequest = 3,
    eProcess_VersionNumberRequest = 4,
    eProcess_MetaDataTransmit = 5,
    eProcess_UpdateAreaSettingRequest = 6,
    eProcess_UpdateDataTransmit = 7,
    eProcess_UpdateAreaStatus = 8,
    eProcess_SectorEraseAndUpdateRequest = 9,
    eProcess_ChecksumNotify = 10,
    eProcess_RestartRequest = 11,
    eProcess_CompoundMetaDataTransmit = 12,
    eProcess_SectorEraseRequest = 13,
    eProcess_SectorUpdateRequest = 14,
};

enum {
    eTask_ReadVersion = 0,
    eTask_Update = 1,
    eTask_Restart = 2,
};

class CommandManager : public QObject, public MessageSink {
    Q_OBJECT
public:
    // The parent (the dialog, or nothing) owns this object in the Qt sense; the front end may
    // also delete it explicitly. Creates the driver component when one is installed.
    explicit CommandManager(QObject* parent = nullptr);
    ~CommandManager() override;

    // Loads and checks the image; on success selects all areas and counts the blocks.
    bool loadUpdateFile(const QString& path);
    // Why the last load failed, in words; empty after a good one.
    QString updateFileError() const;
    // eTask_ReadVersion, eTask_Update or eTask_Restart; other values are ignored.
    void startTask(int task);
    // Selects the areas whose image version differs from the device's.
    void selectAreasToUpdate();
    bool hasAreasToUpdate() const;
    // Abandons the running task: every time-out and poll stops, nothing more is sent, and any
    // result still coming is dropped. For a user who stops a run on purpose.
    void stopTask();
    bool isDriverAvailable() const;
    void clearUpdateFile();

    // Whether area areaIndex (from 0) is to be rewritten, by the device versions read last.
    bool needsUpdate(int areaIndex) const;
    // Major and minor number around the first dot ("V2.00 " gives 2 and 0).
    static bool parseVersion(const QString& text, int* major, int* minor);

    int currentArea() const { return m_currentArea; }     // from 1
    int progressTotal() const { return m_progressTotal; } // blocks of the selected areas
    int currentTask() const { return m_currentTask; }
    // The image's areas in file order; owned by the engine, valid until the next load or clear.
    QList<const UFAreaData*> areas() const;
    // The device's (area name, version) records of its last version reply.
    QList<VersionRecord> deviceVersions() const { return m_deviceVersions; }
    // The model name the device answered with during the update-mode entry; empty until then.
    QString deviceModelName() const { return m_deviceModelName; }

    // MessageSink: queue a built message to the open port; false without one.
    bool sendMessage(const std::vector<uchar>& message) override;
    // MessageSink: a recognised reply, on the receive thread; posts the decoded result.
    void onReply(int cmdId, const uchar* data, int length) override;

    // Tests only: multiplies every time-out and polling interval (1.0 in the programs).
    static void setTimeScaleForTesting(double scale);
    // A time of the run (ms) under that scale; for waits the front ends add to the engine's.
    static int scaled(int milliseconds);

signals:
    void commandRequest(int cmdId);
    void progressValueChanged(int value);
    void updateDataTransmitted(int area, int sector, int block);
    // A receiver may store 1 through result (during a direct call) to ask for a retry.
    // moc also lists the two-argument form, so SIGNAL(commandDone(bool,int)) connects too.
    void commandDone(bool error, int reqId, int* result = 0);

private slots:
    void slotTimeOut1();
    void slotTimeOut2();

protected:
    void timerEvent(QTimerEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    // Sequencer.cpp
    void startProcess(int process);
    void handleNotify(int cmdId, quint8 status);
    // Whether the current process takes a result of this command (handleNotify drops the rest).
    bool acceptsResult(int cmdId) const;
    void finishCommand(bool error, int cmdId);
    void startUpdateFromEntry();
    void nextSector();
    void retryOrFail(int cmdId);
    void handleModelNameStep(int cmdId, quint8 status);

    // Requests.cpp
    void issueRequest(int cmdId, int area, int sector, int block);
    bool areaChecksum(int areaIndex, quint8* out) const;
    // The data block's whole message; null, or why it cannot be sent.
    const char* buildDataBlock(int area, int sector, int block, std::vector<uchar>* message) const;
    // Builds the block's message ahead of its turn (while the one before waits for its reply).
    void prepareDataBlock(int area, int sector, int block);
    // Sends the prepared message of this block now, before its request is issued; false when
    // none is prepared for it.
    bool sendPreparedDataBlock(int area, int sector, int block);

    // AreaSelection.cpp
    void recomputeProgressTotal();
    int firstSelectedArea() const;
    int nextSelectedArea() const;
    int areaProgressStart() const;
    bool isSeparateEraseArea(int areaIndex) const;
    int areaCount() const;

    // PortDiscovery.cpp
    bool connectPort();
    bool searchPort();
    void disconnectPort();

    // CommandManager.cpp
    void startPortPolling();
    void startModelNamePolling();
    void stopPolling();
    void stopAllTimers();
    void checkWaitIsGuarded();
    void armTimeOut1(int cmdId, int milliseconds);
    void armTimeOut2(int cmdId, int milliseconds);

    std::unique_ptr<UpdateFile> m_updateFile;
    int m_pollTimerId = 0;
    int m_retryCount = -1;
    int m_progressTotal = 0;
    QTimer m_timer1;
    QTimer m_timer2;
    int m_currentCommand = 0;
    int m_multiArea = 0;
    QList<VersionRecord> m_deviceVersions; // GUI thread only
    QString m_deviceModelName;             // GUI thread only
    std::unique_ptr<ParameterChange> m_parameterChange;
    std::unique_ptr<BulkDump> m_bulkDump;
    kxusb::IUsbDeviceManager* m_driver = nullptr; // one reference held
    kxusb::IUsbDevice* m_device = nullptr;        // one reference held while connected
    kxusb::IUsbBulkPort* m_port = nullptr;        // one reference held while connected
    UsbBulkPortObserver* m_observer = nullptr;    // reference-counted, one reference held
    std::unique_ptr<OutThread> m_outThread;       // exists exactly while a port is open
    int m_timeout1Command = 0;
    int m_timeout2Command = 0;
    int m_pollCommand = 0;
    quint8 m_handshakeFlags = 0;
    int m_currentProcess = 0;
    int m_currentArea = 0;
    int m_currentSector = 0;
    int m_currentBlock = 0;
    int m_blocksInSector = 0;
    int m_sectorsInArea = 0;
    bool m_progressEnabled = false;
    int m_progressValue = 0;
    int m_statusRetryCount = 2;
    int m_currentTask = 0;
    bool m_taskRunning = false;       // from startTask until the commandDone that ends the task
    bool m_rewritingErasedSector = false; // a failed two-step write is being retried from its erase
    std::vector<int> m_areaProgressOffsets;
    // The next data block's message, built in advance; valid for one (area, sector, block).
    struct PreparedBlock {
        int area = 0;
        int sector = -1;
        int block = -1;
        bool sent = false; // already handed to the port; its request must not send it again
        std::vector<uchar> message;
    };
    PreparedBlock m_preparedBlock;
    // Publishes each reply event from the receive thread to the GUI thread in a way thread
    // checkers can see; Qt's own event-queue locking is invisible to them.
    std::mutex m_replyHandoff;
};
