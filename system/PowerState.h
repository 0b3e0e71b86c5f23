#pragma once
// The computer's power source as UPower sees it, and what that means for starting an update:
// a battery that may die half-way leaves a half-written interface.

#include <QString>

struct PowerState {
    bool known = false;       // UPower answered
    bool onBattery = false;
    double percentage = 0.0;  // charge of the display device, 0 to 100
};

// Asks UPower on the system bus; known stays false without a bus or UPower (desktops without
// a battery, containers) or when it does not answer within timeoutMs.
PowerState readPowerState(int timeoutMs = 3000);

enum class PowerVerdict {
    Go,       // on mains power, or nothing known
    Warn,     // on battery, enough charge for an update
    Refuse,   // on battery below kLowBatteryPercent
};

// Below this charge on battery an update does not start.
inline constexpr double kLowBatteryPercent = 10.0;

PowerVerdict judgePower(const PowerState& state);
// The percentage as shown to the user: whole percent, never rounded up past the limit.
int shownPercent(double percentage);
