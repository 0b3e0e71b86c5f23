#pragma once
// Wire capture of the virtual KX40T: one line per transfer, appended to a file and flushed at
// once, so a capture survives a killed run. "> " for host to device, "< " for device to host,
// then the bytes as two-digit upper-case hexadecimal separated by single blanks.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <mutex>

using uchar = unsigned char;

class SimCapture {
public:
    static constexpr char kHostToDevice = '>';
    static constexpr char kDeviceToHost = '<';

    // Opens the file for appending (created when missing). False with *error when it cannot.
    bool open(const QString& path, QString* error);
    void close();
    bool isOpen() const;

    // Appends one line; called from any thread.
    void record(char direction, const uchar* data, int length);

    // The line for one transfer, newline included.
    static QByteArray formatLine(char direction, const uchar* data, int length);

private:
    mutable std::mutex m_mutex;
    QFile m_file;
};
