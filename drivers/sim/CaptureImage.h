#pragma once
// Rebuilds an update file from a wire capture of an update: the area headers from the metadata,
// each sector's data from its data blocks (the last complete transmission of a sector wins, so
// retries do no harm), in the order the areas were announced. The file header's format version
// never crosses the wire, so the caller supplies it.

#include <QByteArray>
#include <QString>

// captureText holds capture lines ("> ..." and "< ..."); only host-to-device lines are used.
// False with *error when a line is malformed, a request cannot be parsed, or an announced area
// lacks data for one of its sectors.
bool rebuildImageFromCapture(const QByteArray& captureText, QByteArray* image, QString* error,
                             const QByteArray& formatVersion = "V0.01");
bool rebuildImageFromCaptureFile(const QString& path, QByteArray* image, QString* error,
                                 const QByteArray& formatVersion = "V0.01");
