#pragma once
// Holds logind's block inhibitor on sleep, shutdown and the keys and lid that would cause
// them, for as long as the device is being written. logind keeps the inhibitor while the
// descriptor it returns stays open; this object owns that descriptor and closes it in
// release() or at its end, never earlier.

#include <QString>

class SleepInhibitor {
public:
    // What is inhibited: the lid switch is not covered by "sleep" alone.
    static constexpr const char kWhat[] = "sleep:idle:shutdown:handle-suspend-key:handle-hibernate-key:handle-lid-switch";
    static constexpr const char kWho[] = "KX40T Firmware Updater";
    static constexpr const char kWhy[] = "Firmware update in progress";
    static constexpr const char kMode[] = "block";
    // A logind that does not answer within this time is treated as absent.
    static constexpr int kCallTimeoutMs = 5000;

    SleepInhibitor() = default;
    ~SleepInhibitor();
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

    // Asks logind on the system bus for the inhibitor. True when held (also when it was held
    // already); false with *problem saying why not (no system bus, no logind, refused).
    bool acquire(QString* problem = nullptr);
    // Closes the descriptor: logind drops the inhibitor.
    void release();
    bool isHeld() const { return fd >= 0; }

private:
    int fd = -1;
};
