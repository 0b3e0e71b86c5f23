/*
 * Loads an update file into the model. load() opens and checks the path, reads a fixed number of
 * bytes and hands them to loadBytes(). loadBytes() clears the model and calls parseAndValidate(),
 * which reads the 20-byte header and builds each area where the previous area's header and data
 * ended. The file must then end in exactly a 4-byte CRC-32 over all the bytes before it. Failures
 * leave their reason in m_error.
 */
#include "updatefile/UpdateFile.h"

#include "updatefile/ByteReader.h"
#include "updatefile/Checksums.h"
#include "updatefile/UFAreaData.h"
#include "updatefile/UpdateFileLayout.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace UpdateFileLayout;

UpdateFile::UpdateFile()
    : QObject(nullptr)
{
}

UpdateFile::~UpdateFile() = default;

bool UpdateFile::load(const QString& path)
{
    QFile file(path);
    qint64 expected = 0;
    // A resource is the program's own; any other name is looked at before it is read, so that
    // a FIFO or a device in its place neither blocks nor grows without end.
    if (!path.startsWith(QLatin1Char(':'))) {
        // O_CLOEXEC keeps the descriptor out of child processes; O_NOCTTY keeps a terminal from
        // becoming the controlling terminal.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            m_error = QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // With AutoCloseHandle the QFile closes fd from now on; only when this open fails is it
        // closed by hand.
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            m_error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
            return false;
        }
        struct stat st {};
        // Checks the object that was actually opened, not whatever the name may point to later.
        if (::fstat(fd, &st) != 0) {
            m_error = QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            m_error = QStringLiteral("%1 is not a regular file").arg(path);
            return false;
        }
        // kMaxFileSize is 0xFFFFFFFF; e.g. a 4294967296-byte file is refused.
        if (st.st_size > kMaxFileSize) {
            m_error = QStringLiteral("%1 is %2 bytes long, more than the %3 bytes an update file can be")
                          .arg(path)
                          .arg(qint64(st.st_size))
                          .arg(kMaxFileSize);
            return false;
        }
        expected = qint64(st.st_size);
    } else if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return false;
    } else {
        // A resource is read whole, without the type or size checks above.
        expected = file.size();
    }
    // Only the bytes the file had when it was looked at, even when it grows meanwhile.
    QByteArray bytes = file.read(expected);
    // A short read, e.g. the file shrank after fstat, fails here instead of parsing cut-off bytes.
    if (bytes.size() != expected) {
        m_error = QStringLiteral("read %1 of the %2 bytes of %3").arg(bytes.size()).arg(expected).arg(path);
        return false;
    }
    return loadBytes(bytes);
}

bool UpdateFile::loadBytes(const QByteArray& bytes)
{
    // Loading always replaces the model, so a second load cannot mix two files' areas.
    m_data.clear();
    // ByteReader in parseAndValidate borrows this member, which lives for the whole parse.
    m_bytes = bytes;
    m_error.clear();
    return parseAndValidate();
}

bool UpdateFile::parseAndValidate()
{
    // Refers to m_bytes and must not outlive it.
    const ByteReader in(m_bytes);
    if (!in.contains(0, kFileHeaderSize)) {
        m_error = QStringLiteral("the file is %1 bytes long, shorter than its %2-byte header")
                      .arg(in.size())
                      .arg(kFileHeaderSize);
        return false;
    }
    // Taken as stored; areaListSize() may end up lower when an area fails.
    m_data.setAreaCount(in.u32(kAreaCountOffset));
    m_data.common().setFormatVersion(in.rawText(kFormatVersionOffset, kFormatVersionSize));

    // Each area needs at least its fixed fields, so a lying area count runs out of bytes
    // after at most size / 84 areas.
    qint64 start = kFileHeaderSize;
    for (quint32 i = 0; i < m_data.areaCount(); ++i) {
        auto area = std::make_unique<UFAreaData>();
        QString areaError;
        const bool ok = area->parse(in, start, &areaError);
        // Appended before the result is checked, so a failed area and the sectors it read stay in
        // the model until clear().
        m_data.appendArea(std::move(area));
        if (!ok) {
            m_error = QStringLiteral("area %1 of %2: %3").arg(i).arg(m_data.areaCount()).arg(areaError);
            return false;
        }
        const UFAreaData* parsed = m_data.area(m_data.areaListSize() - 1);
        // 64-bit sum; area parsing already checked that this offset is at or before the CRC.
        start += qint64(parsed->headerLength()) + qint64(parsed->dataLength());
    }

    const qint64 trailer = start;
    // The areas must be followed by exactly the CRC; e.g. areas ending at offset 1000 need a
    // 1004-byte file.
    if (trailer + kCrcSize != in.size()) {
        m_error = QStringLiteral("the file is %1 bytes long, but its areas end at offset %2, so it should be %3 bytes")
                      .arg(in.size())
                      .arg(trailer)
                      .arg(trailer + kCrcSize);
        return false;
    }
    const quint32 stored = in.u32(trailer);
    // Covers every byte from offset 0 up to the trailer, the file header included.
    const quint32 computed = updateFileCrc32(QByteArrayView(m_bytes.constData(), trailer));
    if (stored != computed) {
        m_error = QStringLiteral("the stored CRC-32 0x%1 differs from the computed 0x%2")
                      .arg(stored, 8, 16, QLatin1Char('0'))
                      .arg(computed, 8, 16, QLatin1Char('0'));
        return false;
    }
    return true;
}

void UpdateFile::clear()
{
    // m_bytes and m_error are left unchanged.
    m_data.clear();
}

int UpdateFile::areaCount() const
{
    return m_data.areaListSize();
}

UFAreaData* UpdateFile::area(int index) const
{
    return m_data.area(index);
}
