#pragma once
// Configuration of the virtual KX40T: link and flash timing, the time it stays off the bus,
// the areas it holds and the faults it is told to show. Parsed from the KX40T_SIM string
// (syntax in docs/virtual-device.md).

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

enum class SimLinkSpeed { Instant, FullSpeed, HighSpeed };
enum class SimFlashTiming { Instant, Realistic };

// The n-th reply to a command (counted from 1, per command, over the device's life), or every
// reply to it when nth is 0.
struct SimReplyRule {
    int cmdId = 0;
    int nth = 0;
    bool matches(int cmd, int count) const { return cmd == cmdId && (nth == 0 || nth == count); }
};

struct SimDelayRule {
    int cmdId = 0; // 0: every command
    int ms = 0;
};

struct SimFaults {
    std::vector<SimReplyRule> drop;      // replies never sent (the request still takes effect)
    std::vector<SimReplyRule> ng;        // requests answered NG and not acted on
    std::vector<SimDelayRule> delay;     // replies sent late
    std::vector<SimReplyRule> badSum;    // area-status reports whose checksum comes out wrong (cmdId 8)
    int unplugAtBlock = 0;               // transfers refused from this data block on; 0: never
    bool noReturnAfterEntry = false;     // stays off the bus after update-mode entry
    bool noReturnAfterRestart = false;   // stays off the bus after restart
    int splitBytes = 0;                  // deliveries cut into fragments of this many bytes; 0: whole
    bool merge = false;                  // replies that are ready together leave in one delivery
    int mergeWindowMs = 0;               // ... and replies ready within this window join them
    int garbageBytes = 0;                // noise bytes ahead of every reply inside its delivery
    bool eightBitText = false;           // version replies carry their text with the top bit set

    // Delays add up without limit of count; their sum stops here so it stays a valid time.
    static constexpr std::int64_t kMaxReplyDelayMs = std::int64_t(365) * 24 * 3600 * 1000;
    // How long a reply to cmdId waits: ownMs (the device's own work) plus every delay rule that
    // applies, at most kMaxReplyDelayMs.
    std::int64_t replyDelayMs(int cmdId, std::int64_t ownMs) const;
};

struct SimSettings {
    SimLinkSpeed link = SimLinkSpeed::Instant;
    SimFlashTiming flash = SimFlashTiming::Instant;
    double flashScale = 1.0;             // multiplies the realistic erase and write times
    int reentryMs = 1500;                // time off the bus on update-mode entry and restart
    int restartReentryMs = -1;           // time off the bus on restart; -1: reentryMs
    QList<QByteArray> areas{"BOOT", "MAIN"};
    QByteArray initialVersion = "V1.00 "; // versions of a fresh device
    QByteArray modelName = "KX40";
    int foreignRecords = 0;              // other USB devices listed ahead of the interface
    QString serial;                      // serial number on an emulated bus; empty: the bus's own
    SimFaults faults;
};

// Units one settings string can describe (devices=<n>).
constexpr int kMaxSimUnits = 32;

// Parses a settings string ("key=value,key=value,..."; empty gives the defaults) over the
// values already in *out. False with *error naming the offending item.
bool parseSimSettings(const QString& text, SimSettings* out, QString* error);

// The units a settings string describes: devices=<n> of them (1 when not given), each built
// from the items without a prefix and those for its number ("2:unplug=5"), in the order given.
// False with *error naming the offending item.
bool parseSimUnitSettings(const QString& text, std::vector<SimSettings>* units, QString* error);

// True when the device can put text on the wire: 7-bit characters, no NUL (NUL pads the fields).
bool simSendableText(const QString& text);
bool simSendableText(const QByteArray& text);

// eCmd_* id of a command name or number as the settings accept it ("7", "data", ...); 0 if unknown.
int simCommandFromName(const QString& name);
