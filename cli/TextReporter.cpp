/*
 * Writes the reporter's events as lines a person reads. Normal output goes to out; notices, the
 * run log, and results that are neither Ok nor UpdateAvailable go to err. Every line passes
 * through line(), which first ends an open progress line, filters the text through
 * shownOutputText, and puts the optional prefix before each physical line. Progress is drawn only
 * on a terminal, as one line rewritten after a carriage return. Off a terminal, sectorWritten
 * writes a plain line instead.
 */
#include "cli/TextReporter.h"

#include "texts/UserTexts.h"
#include "cli/ExitCode.h"
#include "cli/ProgressFormat.h"
#include "cli/TextColumns.h"
#include "messages/DeviceText.h"

#include <QCoreApplication>

#include <algorithm>

TextReporter::TextReporter(std::FILE* o, std::FILE* e, bool t)
    : out(o)
    , err(e)
    , terminal(t)
{
}

void TextReporter::line(std::FILE* stream, const QString& text)
{
    // The newline that closes the progress line always goes to out, where the progress is drawn,
    // even when this line goes to err. Without it, the text would be appended to the bar.
    endProgressLine();
    // Lines may quote the device; nothing in them may act on the terminal.
    QString shown = shownOutputText(text);
    if (!linePrefix.isEmpty())
        shown = linePrefix + shown.replace(QLatin1Char('\n'), QLatin1Char('\n') + linePrefix);
    const QByteArray bytes = shown.toLocal8Bit();
    // The text is passed as a "%s" argument, so a '%' in it is not read as a format directive.
    std::fprintf(stream, "%s\n", bytes.constData());
    std::fflush(stream);
}

void TextReporter::endProgressLine()
{
    // A second call does nothing, so every line can call this unconditionally.
    if (!progressLineOpen)
        return;
    progressLineOpen = false;
    std::fputc('\n', out);
    std::fflush(out);
}

void TextReporter::versions(VersionStage stage, const QList<AreaRow>& rows)
{
    const QString none = QStringLiteral("-");
    const QString noVersion = QCoreApplication::translate("CommandLine", "(none)");
    // A reported area without a version: an update of it did not finish.
    const auto deviceText = [&none, &noVersion](const AreaRow& row) {
        // An area the device does not report shows "-". A reported area with an empty version
        // shows "(none)".
        if (!row.reported)
            return none;
        return row.deviceVersion.isEmpty() ? noVersion : shownDeviceText(row.deviceVersion);
    };
    const QString areaHeading = QCoreApplication::translate("CommandLine", "Area");
    const QString deviceHeading = QCoreApplication::translate("CommandLine", "Device");
    // Both widths are measured in terminal cells over the same shown texts that are printed below,
    // and each is at least as wide as its heading, so the columns line up.
    int width = textColumns(areaHeading);
    for (const AreaRow& row : rows)
        width = std::max(width, textColumns(shownDeviceText(row.area)));
    int deviceWidth = textColumns(deviceHeading);
    for (const AreaRow& row : rows)
        deviceWidth = std::max(deviceWidth, textColumns(deviceText(row)));

    line(out, stage == VersionStage::Device
                  ? QCoreApplication::translate("CommandLine", "Firmware versions:")
                  : QCoreApplication::translate("CommandLine", "Firmware versions after the update:"));
    line(out, QStringLiteral("  %1  %2  %3")
                  .arg(paddedText(areaHeading, width), paddedText(deviceHeading, deviceWidth),
                       QCoreApplication::translate("CommandLine", "Image")));
    for (const AreaRow& row : rows) {
        QString text = QStringLiteral("  %1  %2  %3")
                           .arg(paddedText(shownDeviceText(row.area), width), paddedText(deviceText(row), deviceWidth),
                                row.inImage ? shownDeviceText(row.imageVersion) : none);
        // Trailing spaces left by padding are trimmed, for example when the image version is
        // empty. A message appended to the row then follows the text directly.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        // Only the device stage marks the areas selected for writing.
        if (stage == VersionStage::Device && row.toWrite)
            text += shownMessage(9);  // " to be updated."
        line(out, text);
    }
}

void TextReporter::status(const QString& text)
{
    line(out, text);
}

void TextReporter::status(const UserText& text)
{
    line(out, text.translated());
}

void TextReporter::areaState(const QString& area, AreaState state)
{
    // Message 10 or 11 is appended directly after the area's name, depending on whether the area
    // is updating or updated.
    line(out, shownDeviceText(area) + shownMessage(state == AreaState::Updating ? 10 : 11));
}

void TextReporter::progress(const ProgressSample& sample)
{
    // Off a terminal, per-block progress is dropped, and sectorWritten supplies the log lines.
    if (!terminal)
        return;
    const QByteArray bytes = shownOutputText(terminalProgressLine(sample)).toLocal8Bit();
    // Back to the line start, rewrite it and clear what a longer earlier line left.
    std::fprintf(out, "\r%s\x1b[K", bytes.constData());
    std::fflush(out);
    // The cursor now sits at the end of the bar, so the next line() must first end that line.
    progressLineOpen = true;
}

void TextReporter::sectorWritten(const ProgressSample& sample)
{
    // On a terminal, a written sector only redraws the progress line.
    if (terminal)
        progress(sample);
    else
        line(out, sectorWrittenLine(sample));
}

void TextReporter::notice(const QString& text)
{
    line(err, text);
}

void TextReporter::notice(const UserText& text)
{
    line(err, text.translated());
}

void TextReporter::result(const Outcome& outcome)
{
    // A good outcome is written to out and any other to err. The shown forms are preferred, and
    // the English forms are used when they are empty.
    const bool good = outcome.exitCode == ExitCode::Ok || outcome.exitCode == ExitCode::UpdateAvailable;
    const QString message = outcome.shownMessage.isEmpty() ? outcome.message : outcome.shownMessage;
    const QString detail = outcome.shownDetail.isEmpty() ? outcome.detail : outcome.shownDetail;
    if (!message.isEmpty())
        line(good ? out : err, message);
    if (!detail.isEmpty())
        line(good ? out : err, QStringLiteral("kx40t-update: ") + detail);
}

void TextReporter::runLog(const QString& path)
{
    // The path is inserted into the run-log text, which is written to err like the other lines
    // about a failure.
    line(err, QStringLiteral("kx40t-update: ") + userText(runLogText).arg(path).translated());
}
