#pragma once
// Wire capture of the virtual KX40T: one line per transfer, appended to a file and flushed at
// once, so a capture survives a killed run. "> " for host to device, "< " for device to host,
// then the bytes as two-digit upper-case hexadecimal separated by single blanks, then " @" and
// the seconds from the capture's epoch to the moment the transfer finished on the link, with
// microseconds ("@0.004021").
//
// Recording only queues the line's bytes, so the device may record under its own lock; the
// formatting and the file write happen in writePending(), which the device calls with no lock
// of its own held. Lines keep the order in which they were recorded.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

using uchar = unsigned char;

class SimCapture {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr char kHostToDevice = '>';
    static constexpr char kDeviceToHost = '<';

    // Opens the file for appending (created when missing); times count from epoch. False with
    // *error when it cannot.
    bool open(const QString& path, QString* error, Clock::time_point epoch = Clock::now());
    // Writes what is pending, then closes.
    void close();
    bool isOpen() const;

    // Queues one line for a transfer that finished at finished; called from any thread.
    void record(char direction, const uchar* data, int length, Clock::time_point finished);
    bool hasPending() const;
    // Formats and appends every queued line, in order; called from any thread.
    void writePending();

    // The line for one transfer, newline included; micros is the time since the epoch.
    static QByteArray formatLine(char direction, const uchar* data, int length, std::int64_t micros);

private:
    struct Pending {
        char direction = kHostToDevice;
        std::int64_t micros = 0;
        std::vector<uchar> bytes;
    };

    mutable std::mutex m_mutex; // guards the queue and the epoch
    std::vector<Pending> m_pending;
    Clock::time_point m_epoch{};
    bool m_open = false;
    std::mutex m_fileMutex;     // taken before m_mutex, held while writing
    QFile m_file;
};
