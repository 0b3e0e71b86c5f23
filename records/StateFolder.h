#pragma once
// Where the updater keeps what outlives a run: $XDG_STATE_HOME/kx40t-updater, by default
// ~/.local/state/kx40t-updater. Only the user may read it: it says which devices they own.

#include <QString>

QString stateFolder();
// Creates the folder (and its parents) and makes it the user's alone (0700).
bool makePrivateFolder(const QString& path, QString* error);
