#pragma once
// The parsed content of an update file. Held by value in UpdateFile; owns its UFCommon
// and every UFAreaData in its area list.

#include "updatefile/UFCommon.h"

#include <QObject>

#include <memory>
#include <vector>

class UFAreaData;

class UFData : public QObject {
    Q_OBJECT
public:
    UFData();
    ~UFData() override;

    UFCommon& common() { return m_common; }
    const UFCommon& common() const { return m_common; }

    // The area count as stored in the file header.
    quint32 areaCount() const { return m_areaCount; }
    void setAreaCount(quint32 areaCount) { m_areaCount = areaCount; }

    // Areas built so far, in file order.
    int areaListSize() const { return static_cast<int>(m_areas.size()); }
    UFAreaData* area(int index) const;
    // Takes ownership.
    void appendArea(std::unique_ptr<UFAreaData> area);
    // Deletes every area (and so every sector) and sets the area count to 0.
    void clear();

private:
    UFCommon m_common;
    quint32 m_areaCount = 0;
    std::vector<std::unique_ptr<UFAreaData>> m_areas;
};
