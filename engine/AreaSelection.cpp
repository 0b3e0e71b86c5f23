// CommandManager: loading the image, version comparison, area selection and the helpers the
// sequencer walks the selected areas and the progress with.

#include "engine/CommandManager.h"

#include "updatefile/UFAreaData.h"
#include "updatefile/UFSector.h"
#include "updatefile/UpdateFile.h"

#include <QStringList>

bool CommandManager::loadUpdateFile(const QString& path)
{
    m_updateFile->clear();
    m_areaProgressOffsets.clear();
    m_progressTotal = 0;
    m_multiArea = 0;
    if (!m_updateFile->load(path)) {
        m_updateFile->clear();
        return false;
    }
    for (int i = 0; i < areaCount(); ++i) {
        m_areaProgressOffsets.push_back(m_progressTotal);
        const UFAreaData* area = m_updateFile->area(i);
        for (int s = 0; s < area->sectorListSize(); ++s)
            m_progressTotal += area->sector(s)->blockCount();
    }
    for (int i = 0; i < areaCount(); ++i)
        m_updateFile->area(i)->setSelected(true);
    m_multiArea = areaCount() > 1 ? 1 : 0;
    return true;
}

QString CommandManager::updateFileError() const
{
    return m_updateFile->errorString();
}

void CommandManager::clearUpdateFile()
{
    m_updateFile->clear();
}

QList<const UFAreaData*> CommandManager::areas() const
{
    QList<const UFAreaData*> list;
    for (int i = 0; i < areaCount(); ++i)
        list.append(m_updateFile->area(i));
    return list;
}

int CommandManager::areaCount() const
{
    return m_updateFile->areaCount();
}

void CommandManager::recomputeProgressTotal()
{
    m_areaProgressOffsets.clear();
    m_progressTotal = 0;
    for (int i = 0; i < areaCount(); ++i) {
        m_areaProgressOffsets.push_back(m_progressTotal);
        const UFAreaData* area = m_updateFile->area(i);
        if (!area->selected())
            continue;
        for (int s = 0; s < area->sectorListSize(); ++s)
            m_progressTotal += area->sector(s)->blockCount();
    }
}

void CommandManager::selectAreasToUpdate()
{
    int selectedCount = 0;
    for (int i = 0; i < areaCount(); ++i) {
        const bool selected = needsUpdate(i);
        m_updateFile->area(i)->setSelected(selected);
        if (selected)
            ++selectedCount;
    }
    m_multiArea = selectedCount > 1 ? 1 : 0;
    recomputeProgressTotal();
}

bool CommandManager::hasAreasToUpdate() const
{
    for (int i = 0; i < areaCount(); ++i) {
        if (m_updateFile->area(i)->selected())
            return true;
    }
    return false;
}

bool CommandManager::needsUpdate(int areaIndex) const
{
    const UFAreaData* area = m_updateFile->area(areaIndex);
    if (area == nullptr || area->version().isEmpty())
        return false;
    for (const VersionRecord& record : m_deviceVersions) {
        if (record.areaName != area->areaName())
            continue;
        // A device area without a version was left half written.
        if (record.version.isEmpty())
            return true;
        int imageMajor = 0, imageMinor = 0, deviceMajor = 0, deviceMinor = 0;
        if (!parseVersion(area->version(), &imageMajor, &imageMinor))
            return false;
        // A version the device cannot state is no proof that the area is current: a damaged
        // area answering junk must be repaired.
        if (!parseVersion(record.version, &deviceMajor, &deviceMinor))
            return true;
        return imageMajor != deviceMajor || imageMinor != deviceMinor;
    }
    return false;
}

// The major is the whole run of digits before the first dot (the design's four-character
// window kept only its last digit, so V10.05 read as 0.5); the minor keeps at most the two
// characters after the dot, as the design reads it.
bool CommandManager::parseVersion(const QString& text, int* major, int* minor)
{
    const int dot = text.indexOf(QLatin1Char('.'));
    if (text.size() < 4 || dot <= 0)
        return false;
    int first = dot;
    while (first > 0 && text.at(first - 1).isDigit())
        --first;
    if (first == dot)
        first = dot - 1; // not a digit: let the conversion refuse it
    bool majorOk = false, minorOk = false;
    const int majorValue = text.mid(first, dot - first).toInt(&majorOk, 10);
    const int minorValue = text.mid(dot + 1, 2).toInt(&minorOk, 10);
    if (!majorOk || !minorOk)
        return false;
    if (major != nullptr)
        *major = majorValue;
    if (minor != nullptr)
        *minor = minorValue;
    return true;
}

int CommandManager::firstSelectedArea() const
{
    for (int i = 0; i < areaCount(); ++i) {
        if (m_updateFile->area(i)->selected())
            return i + 1;
    }
    return areaCount() + 1;
}

int CommandManager::nextSelectedArea() const
{
    // currentArea counts from 1, so it is the index of the area after the current one.
    for (int i = qMax(0, m_currentArea); i < areaCount(); ++i) {
        if (m_updateFile->area(i)->selected())
            return i + 1;
    }
    return areaCount() + 1;
}

int CommandManager::areaProgressStart() const
{
    if (m_areaProgressOffsets.empty())
        return 0;
    const int index = m_currentArea > 0 ? m_currentArea - 1 : 0;
    if (index >= static_cast<int>(m_areaProgressOffsets.size()))
        return 0;
    return m_areaProgressOffsets[static_cast<size_t>(index)];
}

bool CommandManager::isSeparateEraseArea(int areaIndex) const
{
    const UFAreaData* area = m_updateFile->area(areaIndex);
    return area != nullptr && area->areaName().compare(QLatin1String("dice"), Qt::CaseInsensitive) == 0;
}
