#include "drivers/sim/SimCapture.h"

bool SimCapture::open(const QString& path, QString* error)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = QStringLiteral("KX40T_SIM_CAPTURE: cannot open \"%1\" for appending: %2")
                         .arg(path, m_file.errorString());
        return false;
    }
    return true;
}

void SimCapture::close()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_file.close();
}

bool SimCapture::isOpen() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_file.isOpen();
}

QByteArray SimCapture::formatLine(char direction, const uchar* data, int length)
{
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray line;
    line.reserve(2 + 3 * qMax(length, 0));
    line.append(direction);
    for (int i = 0; i < length; ++i) {
        line.append(' ');
        line.append(kHex[data[i] >> 4]);
        line.append(kHex[data[i] & 0x0F]);
    }
    line.append('\n');
    return line;
}

void SimCapture::record(char direction, const uchar* data, int length)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_file.isOpen())
        return;
    const QByteArray line = formatLine(direction, data, length);
    if (m_file.write(line) != line.size() || !m_file.flush())
        qWarning("KX40T_SIM_CAPTURE: writing \"%s\" failed: %s", qPrintable(m_file.fileName()),
                 qPrintable(m_file.errorString()));
}
