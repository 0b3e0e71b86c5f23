/*
 * Keeps the parsed areas in file order as owned pointers. area() gives nullptr for an out-of-range
 * index, and clear() empties the list and zeroes the stored count.
 */
#include "updatefile/UFData.h"

#include "updatefile/UFAreaData.h"

UFData::UFData()
    : QObject(nullptr)
{
}

UFData::~UFData() = default;

UFAreaData* UFData::area(int index) const
{
    if (index < 0 || index >= areaListSize())
        return nullptr;
    return m_areas[static_cast<size_t>(index)].get();
}

void UFData::appendArea(std::unique_ptr<UFAreaData> area)
{
    m_areas.push_back(std::move(area));
}

void UFData::clear()
{
    m_areas.clear();
    m_areaCount = 0;
}
