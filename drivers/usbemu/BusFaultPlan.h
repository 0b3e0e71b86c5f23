#pragma once
// How one emulated KX40T misbehaves on the bus, as real buses do: halted endpoints, transient
// transfer errors, replies split across transfers, unplugs reported with other statuses, slow
// re-enumeration, opens and claims that fail once, a return at the other speed.
//
// The bus asks the plan what to do with each URB and each arrival; the plan only counts and
// answers. Set by items of the KX40T_SIM string (syntax in the README), taken out of it before
// the rest configures the device model. Not thread-safe: the bus calls it under its own lock.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kxusbemu {

struct BusFaults {
    // A burst of URB endings on one endpoint, from its n-th transfer (counted from 1 over the
    // device's life; on IN only transfers that would carry data count).
    struct Burst {
        bool in = true;
        int first = 0;
        int count = 1;
        int status = 0;       // negative errno the URBs end with
        bool held = false;    // a halt that stays until the host clears it
        int carried = 0;      // bytes the IN transfer still carries before it fails
    };
    std::vector<Burst> bursts;
    int trickleBytes = 0;         // IN transfers carry at most this many bytes; 0: as many as fit
    bool zeroLengthFirst = false; // a zero-length completion ahead of every IN transfer with data
    int removalStatus = 0;        // status of the URBs in flight when the device leaves; 0: -ENODEV
    int lateAfterEntryMs = 0;     // returns this much later than the device comes back; -1: never
    int lateAfterRestartMs = 0;
    int lateNodeArrival = 0;      // at this arrival the node appears after kLateNodeMs; 0: never
    int claimFailure = 0;         // the n-th claim of the vendor interface fails; 0: never
    int claimErrno = 0;
    bool speedFlips = false;      // every return is at the other speed

    bool any() const;
};

class BusFaultPlan {
public:
    // How long a late node stays missing after the device is announced.
    static constexpr int kLateNodeMs = 100;

    // Moves the bus items out of a KX40T_SIM string into *faults, leaving the device's own
    // items in *settings. False with *error naming the offending item.
    static bool take(QString* settings, BusFaults* faults, QString* error);
    // The same for several units, one BusFaults each (as many as *faults holds): an item
    // applies to every unit, or with a unit's number and a colon ("2:halt=in:3") to that unit
    // alone, in the order given. An item for a unit beyond them is refused.
    static bool takeForUnits(QString* settings, std::vector<BusFaults>* faults, QString* error);

    explicit BusFaultPlan(BusFaults faults = BusFaults()) : m_faults(std::move(faults)) {}

    // What happens to an IN URB about to take `available` bytes of the device's data.
    struct InAnswer {
        bool zeroLength = false; // end it with 0 bytes and status 0; the data waits
        int status = 0;          // 0, or the negative errno it ends with
        std::size_t bytes = 0;   // bytes it carries
        bool halt = false;       // the endpoint is halted from now on: fail every queued read
    };
    InAnswer nextIn(std::size_t available, std::size_t room);
    // The status a new OUT URB ends with at once (the device never sees its bytes), or 0.
    int nextOut();
    // True while the IN endpoint is halted: a URB submitted to it ends with -EPIPE.
    bool refuseRead();
    // The host's clear-halt for an endpoint address.
    void clearHalt(unsigned endpoint);

    int removalStatus() const;
    // Milliseconds the device stays away after the model is back on the bus; -1: for good.
    int returnDelayMs(bool updateMode) const;
    // Called on each arrival (from 1): whether the node appears late, and the speed.
    bool nodeIsLate(int arrival) const { return arrival == m_faults.lateNodeArrival; }
    bool highSpeed(int arrival, bool configuredHigh) const;
    // The errno of the next claim of the vendor interface, or 0.
    int nextClaim();

    const BusFaults& faults() const { return m_faults; }
    // URBs that ended otherwise than a perfect bus would have ended them, and halts cleared.
    int faultedUrbs() const { return m_faulted; }
    int clearedHalts() const { return m_cleared; }

private:
    // The burst that covers the n-th transfer in that direction, or null.
    const BusFaults::Burst* burstAt(bool in, int n) const;

    BusFaults m_faults;
    int m_inCount = 0;
    int m_outCount = 0;
    int m_claims = 0;
    int m_faulted = 0;
    int m_cleared = 0;
    bool m_inHalted = false;
    bool m_outHalted = false;
    bool m_zeroLengthSent = false;
};

} // namespace kxusbemu
