#pragma once
// The update file model: the file's bytes and the tree of areas and sectors parsed from them.
// One per command manager, held by value; owns its UFData and, through it, all areas and sectors.
//
// Usage: clear(), load(path); on false clear() again and report; on true walk area(0..n-1).
// Nothing here refers into bytes() after parsing: areas and sectors hold their own copies.

#include "updatefile/UFData.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class UFAreaData;

class UpdateFile : public QObject {
    Q_OBJECT
public:
    UpdateFile();
    ~UpdateFile() override;

    // Reads the file (":/..." resource paths work) and loads its bytes. False when the file
    // cannot be opened, is not a regular file or is larger than kMaxFileSize (the model is then
    // left as it was; nothing is read), or the bytes are not an intact file.
    bool load(const QString& path);
    // Parses and validates `bytes`; replaces what the model held. True when the size equals the
    // areas' extent plus 4 and the stored CRC-32 matches. Areas parsed before a failure stay in
    // the model until clear().
    bool loadBytes(const QByteArray& bytes);
    // Deletes all areas and their sectors; areaCount() reads 0 afterwards.
    void clear();

    // Number of areas in the model.
    int areaCount() const;
    // The area at `index` (0-based), or nullptr when there is none.
    UFAreaData* area(int index) const;

    const QByteArray& bytes() const { return m_bytes; }
    const UFData& data() const { return m_data; }
    // Why the last load returned false, in words; empty after a successful load.
    const QString& errorString() const { return m_error; }

private:
    bool parseAndValidate();

    QByteArray m_bytes;
    UFData m_data;
    QString m_error;
};
