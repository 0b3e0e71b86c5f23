#pragma once
// Reads a timed wire capture of a whole update and splits its time into the designed waits,
// flash work and the block transfers, and compares the transfers with the least time the
// link allows for the same traffic.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

enum class LinkSpeed { Instant, Full, High };

struct CaptureEvent {
    bool toDevice = false;
    std::int64_t micros = 0; // the transfer finished on the link
    int bytes = 0;           // the transfer's size
    int cmdId = 0;           // of its first message; 0 when not recognised
};

struct UpdateFigures {
    double totalMs = 0;      // first to last line
    double waitsMs = 0;      // port search and model-name polls after entry and restart
    double flashMs = 0;      // erase and write requests to their answers
    double transferMs = 0;   // each sector: its settings answer to its last block's answer
    double floorMs = 0;      // the same traffic with a host that takes no time
    double ratio = 0;        // transferMs / floorMs (0 on an instant link)
    double cycleMedianUs = 0; // one data block request to the next within a sector
    double cycleP99Us = 0;
    // A block's answer to the next block, as the capture times them: on the instant link the
    // host's share of a cycle; on a real link it also holds the next block's time on the link.
    double answerToNextMedianUs = 0;
    int blocks = 0;
};

// False with *error when a line is not a timed capture line.
bool readCaptureEvents(const QByteArray& text, std::vector<CaptureEvent>* events, QString* error);
UpdateFigures analyseUpdate(const std::vector<CaptureEvent>& events, LinkSpeed link);
