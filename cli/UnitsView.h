#pragma once
// What the operator sees of a run over several KX40Ts. On a terminal one self-rewriting line per
// unit; otherwise each unit's lines as a single run writes them, prefixed with its location;
// with --json each unit's events with its location and serial. All end with the summary.

#include "cli/UnitsSummary.h"
#include "texts/UserText.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdio>
#include <memory>

class UnitsView {
public:
    virtual ~UnitsView() = default;
    // The units, in the order of the indexes the other calls use.
    virtual void begin(const QList<UnitSummary>& units) = 0;
    virtual void unitEvent(int unit, const QJsonObject& event) = 0;
    virtual void unitErrorLine(int unit, const QString& line) = 0;
    virtual void unitEnded(int unit, const UnitSummary& summary) = 0;
    // This program's own word to the operator (not one unit's).
    virtual void notice(const UserText& text) = 0;
    virtual void finish(const QList<UnitSummary>& units, int exitCode) = 0;
};

// Will -not- own or close the streams.
std::unique_ptr<UnitsView> makeJsonUnitsView(std::FILE* out, std::FILE* err);
std::unique_ptr<UnitsView> makeLineUnitsView(std::FILE* out, std::FILE* err);
// width: the terminal's columns; lines are cut to fit so that they can be rewritten in place.
std::unique_ptr<UnitsView> makeBoardUnitsView(std::FILE* out, int width);
