#pragma once
// The behaviour of the virtual KX40T behind its bulk port: what it does with each request of the
// command catalogue and which replies it gives. No threads and no timing of its own: the device
// (SimDevice) feeds it messages and schedules what it answers.
//
// Normal mode answers the model name and the version numbers. Update-mode entry and restart
// take it off the bus (the caller does that). In update mode it checks the metadata, stores the
// sector data of each area setting block by block, reports the area status by itself after a
// sector's last block, writes its flash on erase-and-update (or erase, then update), compares the
// area checksum with its flash, and on restart takes over the new version of every area that was
// completely written and verified. An area whose flash was touched reports an empty version until
// then. Malformed requests get an NG reply when their command can be told, else nothing.

#include "drivers/sim/SimAreaHeader.h"
#include "drivers/sim/SimDeviceState.h"
#include "drivers/sim/SimSettings.h"
#include "messages/DeviceProtocol.h"

#include <QString>

#include <array>
#include <set>
#include <vector>

using uchar = unsigned char;

struct SimReply {
    int cmdId = 0;
    int count = 0;              // this is the count-th reply to cmdId
    std::vector<uchar> bytes;
    int afterMs = 0;            // the device's own working time before the reply is ready
};

struct SimModelOutput {
    enum class BusChange { None, UpdateModeEntry, Restart };
    std::vector<SimReply> replies;
    BusChange busChange = BusChange::None;
    bool stateChanged = false;  // mode, versions or flash changed
};

class SimDeviceModel {
public:
    static constexpr quint8 kStatusOk = 0x00;
    static constexpr quint8 kStatusNg = 0x01;

    SimDeviceModel(const SimSettings& settings, const SimDeviceState& state);

    // Handles one whole message (F0 to F7) from the host.
    void handleMessage(const uchar* data, int length, SimModelOutput* out);

    void setFaults(const SimFaults& faults) { m_settings.faults = faults; }
    const SimSettings& settings() const { return m_settings; }
    const SimDeviceState& state() const { return m_state; }
    // Why the last request was refused (empty after an accepted one).
    const QString& lastError() const { return m_lastError; }

private:
    struct AreaSession {
        SimAreaHeader header;
        std::set<quint16> written;
        bool verified = false;
    };
    struct Reception {
        bool active = false;
        int areaIndex = -1;
        quint16 sectorNumber = 0;
        quint32 size = 0;
        quint8 checksum = 0;
        int lastBlock = 0;
        QByteArray data;
        bool good = false;      // complete and its checksum matched
    };

    void handleUpdateRequest(ParsedRequest& req, int count, SimModelOutput* out);
    quint8 handleMetaData(const std::vector<uchar>& raw);
    quint8 handleCompound(const std::vector<std::vector<uchar>>& headers);
    quint8 handleAreaSetting(const ParsedRequest& req);
    quint8 handleDataBlock(std::vector<uchar>* blockData, quint16 blockNumber, SimModelOutput* out);
    quint8 handleFlash(int cmdId, quint16 sectorNumber, int* afterMs, SimModelOutput* out);
    quint8 handleChecksum(quint8 areaChecksum);
    void restart();
    void clearSession();
    bool checkHeader(const std::vector<uchar>& raw, SimAreaHeader* header);
    void addReply(SimModelOutput* out, int cmdId, int count, std::vector<uchar> bytes, int afterMs = 0);
    std::vector<uchar> replyFor(int cmdId, quint8 status, quint16 value) const;
    int nextCount(int cmdId);
    bool isForcedNg(int cmdId, int count) const;
    int flashTimeMs(int units) const;
    AreaSession* currentSession();
    bool refuse(const QString& why);

    SimSettings m_settings;
    SimDeviceState m_state;
    std::array<int, 15> m_replyCount{};
    QString m_lastError;

    // Update session; kept in RAM only, as a real device would.
    bool m_entryReplyPending = false;
    quint8 m_entryStatus = kStatusOk;
    int m_entryCount = 0;
    std::vector<std::vector<uchar>> m_announced; // headers of the compound metadata
    int m_currentArea = -1;
    std::vector<AreaSession> m_sessions;         // one per area of the state
    std::vector<bool> m_hasSession;
    Reception m_reception;
    std::set<quint16> m_erased;
};
