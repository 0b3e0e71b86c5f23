#pragma once
// Wire capture of the virtual KX40T: one line per transfer, appended to a file and flushed
// within a few milliseconds, so a capture survives a killed run up to its last moments. "> "
// for host to device, "< " for device to host, then the bytes as two-digit upper-case
// hexadecimal separated by single blanks, then " @" and the seconds from the capture's epoch to
// the moment the transfer finished on the link, with microseconds ("@0.004021").
//
// Recording only queues the line's bytes, so the device may record under its own lock. A writer
// thread of the capture's own formats and appends them. Like a bus analyser beside the cable it
// must not slow down what it watches: on Linux it runs only on processor time nobody else wants
// (SCHED_IDLE), unless a backlog builds up, and it writes a few milliseconds of lines at a time
// instead of waking for each. Lines keep the order in which they were recorded.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdint>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using uchar = unsigned char;

class SimCapture {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr char kHostToDevice = '>';
    static constexpr char kDeviceToHost = '<';

    SimCapture() = default;
    ~SimCapture();
    SimCapture(const SimCapture&) = delete;
    SimCapture& operator=(const SimCapture&) = delete;

    // Opens the file for appending (created when missing); times count from epoch. False with
    // *error when it cannot, or when the name holds a link, a FIFO or anything but a regular file.
    bool open(const QString& path, QString* error, Clock::time_point epoch = Clock::now());
    // Writes what is pending, then closes.
    void close();
    bool isOpen() const;

    // Queues one line for a transfer that finished at finished; called from any thread.
    void record(char direction, const uchar* data, int length, Clock::time_point finished);

    // The line for one transfer, newline included; micros is the time since the epoch.
    static QByteArray formatLine(char direction, const uchar* data, int length, std::int64_t micros);

private:
    // Lines wait in a list that recorders push onto without a lock: the writer runs on idle
    // processor time, and a lock it was preempted in would hold the device up for as long.
    struct Pending {
        char direction = kHostToDevice;
        std::int64_t micros = 0;
        std::vector<uchar> bytes;
        Pending* next = nullptr;
    };

    void startWriter();
    void stopWriter();
    void writerLoop();
    // Formats and appends every queued line, in order (the writer thread, and close()).
    void writePending();
    static void freeLines(Pending* lines);

    std::atomic<Pending*> m_pending{nullptr};   // newest first
    std::atomic<std::int64_t> m_pendingBytes{0};
    std::atomic<bool> m_open{false};
    std::atomic<Clock::rep> m_epoch{0};         // set before m_open
    std::atomic<bool> m_writerAsleep{false};    // in its long sleep: the next record wakes it
    std::mutex m_sleepMutex;                    // for the writer's sleeps only
    std::condition_variable m_work;
    bool m_stopWriter = false;                  // guarded by m_sleepMutex
    std::thread m_writer;
    std::mutex m_fileMutex;                     // one writer at a time, held while writing
    QFile m_file;
    QString m_path;                             // the file's name, for messages
};
