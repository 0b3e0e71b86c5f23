#pragma once
// What the user is told about a KX40T that is connected but cannot be used, and what to do
// about it. Both front ends show these texts, so they give the same advice. The advice fits
// the situation: whether the udev rule is installed, and whether this program runs in the
// session of the user at the computer's own seat (the only one the rule lets in).

#include "texts/UserTexts.h"

#include <QString>

#ifndef KX40T_UDEV_RULE
#define KX40T_UDEV_RULE "70-kx40t-updater.rules"
#endif

// Whether this program runs in the active local session at a seat, as logind knows it.
enum class SeatState { AtSeat, Elsewhere, Unknown };

struct AccessSituation {
    QString installedRule;            // path of the installed udev rule; empty when none is
    SeatState seat = SeatState::Unknown;
};

inline constexpr const char noPermissionCause[] =
    QT_TRANSLATE_NOOP("UserTexts", "The KX40T is connected, but this user may not use it.");
inline constexpr const char inUseCause[] =
    QT_TRANSLATE_NOOP("UserTexts", "The KX40T is connected, but another program is using it.");
inline constexpr const char inUseRemedy[] =
    QT_TRANSLATE_NOOP("UserTexts", "Close the other program (or the other copy of the updater) and try again.");

// The remedies for a KX40T this user may not open (%1: the udev rule).
inline constexpr const char noRuleRemedy[] = QT_TRANSLATE_NOOP("UserTexts",
    "Install the udev rule %1, which lets the user at the computer use it.\n"
    "It comes with the kx40t-updater package; from a source build, copy\n"
    "build/packaging/%1 to /etc/udev/rules.d/, then run\n"
    "'sudo udevadm control --reload-rules && sudo udevadm trigger'\n"
    "and plug the KX40T in again.");
inline constexpr const char elsewhereRemedy[] = QT_TRANSLATE_NOOP("UserTexts",
    "The udev rule %1 lets only the user at the computer's own desktop use it,\n"
    "and this program does not run in that session (a remote or background login).\n"
    "Run the updater from the computer's own desktop session, or as root.");
inline constexpr const char notYetRemedy[] = QT_TRANSLATE_NOOP("UserTexts",
    "The udev rule %1 is installed but has not yet taken effect for this KX40T.\n"
    "Plug the KX40T in again, or run 'sudo udevadm trigger'.");
inline constexpr const char unknownSeatRemedy[] = QT_TRANSLATE_NOOP("UserTexts",
    "The udev rule %1 lets only the user at the computer's own desktop use it.\n"
    "Run the updater from the computer's own desktop session, or as root;\n"
    "if that is where you are, plug the KX40T in again.");

// The remedy for a KX40T this user may not open, for the given situation.
inline UserText noPermissionRemedy(const AccessSituation& situation)
{
    if (situation.installedRule.isEmpty()) {
        return userText(noRuleRemedy).arg(QStringLiteral(KX40T_UDEV_RULE));
    }
    switch (situation.seat) {
    case SeatState::Elsewhere:
        return userText(elsewhereRemedy).arg(situation.installedRule);
    case SeatState::AtSeat:
        return userText(notYetRemedy).arg(situation.installedRule);
    case SeatState::Unknown:
        break;
    }
    return userText(unknownSeatRemedy).arg(situation.installedRule);
}

// Cause and remedy, as one message.
inline UserText noPermissionMessage(const AccessSituation& situation)
{
    return UserText(QStringLiteral("%1\n%2"))
        .arg(userText(noPermissionCause, "no-permission"))
        .arg(noPermissionRemedy(situation))
        .withId("no-permission");
}

inline UserText inUseMessage()
{
    return UserText(QStringLiteral("%1\n%2")).arg(userText(inUseCause)).arg(userText(inUseRemedy)).withId("in-use");
}
