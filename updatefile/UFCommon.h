#pragma once
// Data of the file header that the model keeps. Held by value in UFData.

#include <QObject>
#include <QString>

class UFCommon : public QObject {
    Q_OBJECT
public:
    UFCommon();
    ~UFCommon() override;

    // All eight bytes at file offset 8 as Latin-1, NUL padding included.
    const QString& formatVersion() const { return m_formatVersion; }
    void setFormatVersion(const QString& formatVersion) { m_formatVersion = formatVersion; }

private:
    QString m_formatVersion;
};
