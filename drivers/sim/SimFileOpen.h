#pragma once
// Opening the virtual KX40T's own files (state, lock, capture) on a machine shared with others:
// the file's name is never followed when it is a link, and nothing but a regular file is used.
// Nothing here blocks, so a FIFO planted in a file's place is refused at once.

#include <QString>

#include <sys/types.h>

// Opens path for flags (O_RDONLY, O_RDWR, O_WRONLY with O_CREAT, O_APPEND as needed). Returns
// the descriptor (close-on-exec, blocking again once open), or -1 with *why saying what stood
// in the way (errno kept from the failed call) and *missing set when the file does not
// exist (O_CREAT not given).
int openRegularFile(const QString& path, int flags, mode_t mode, QString* why, bool* missing = nullptr);

// What a file of this mode is, in words, for messages ("a symbolic link", "a FIFO", ...).
QString fileKindText(mode_t mode);

// The reason given when a file's name holds something other than a regular file.
QString notRegularText(mode_t mode);

// "name (uid N)" for a user id; the number alone when it has no name.
QString userText(uid_t uid);
