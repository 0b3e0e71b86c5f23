// The area rows of the updater window: caption, device version, arrow with the image's
// version and a progress suffix; the value label of the area being written blinks.

#include "app/UpdaterDlg.h"

#include "app/UpdaterDlgAccessible.h"

#include "texts/UserTexts.h"
#include "engine/CommandManager.h"
#include "messages/DeviceText.h"
#include "updatefile/UFAreaData.h"

#include <QLabel>
#include <QPalette>
#include <QTimer>

#include <array>

namespace {

constexpr int kRows = 3;
// For row i, areaKeys[i] is matched case-insensitively against device and image area names, and
// areaCaptions[i] is the caption that is shown and spoken. Both arrays must keep the order of the
// form's three row labels.
const std::array<QString, kRows> areaKeys = {QStringLiteral("boot"), QStringLiteral("main"),
                                             QStringLiteral("dice")};
const std::array<QString, kRows> areaCaptions = {QStringLiteral("Boot"), QStringLiteral("Main"),
                                                 QStringLiteral("Sub")};

int rowOfArea(const QString& areaName)
{
    for (int row = 0; row < kRows; ++row) {
        if (areaName.compare(areaKeys[row], Qt::CaseInsensitive) == 0)
            return row;
    }
    // Returns -1 for an area with no row; each caller skips it.
    return -1;
}

QString message(int index)
{
    return shownMessage(index);
}

} // namespace

// Fills rows from the device's reported versions, adding an arrow and the image version only for
// selected areas. index is the position of the area being written among the reported areas that
// the image has a version for. With index 1, the area at k 0 gets the message(11) suffix, the area
// at k 1 gets message(10), and later areas get none; -1 adds no suffix. Rows that the device does
// not report keep their earlier text.
void UpdaterDlg::updateVersionLabels(int index)
{
    QLabel* const captions[kRows] = {form.label_ver1, form.label_ver2, form.label_ver3};
    QLabel* const values[kRows] = {form.label_ver1_2, form.label_ver2_2, form.label_ver3_2};

    QString imageVersions[kRows];
    bool selected[kRows] = {false, false, false};
    for (const UFAreaData* area : commandManager->areas()) {
        const int row = rowOfArea(area->areaName());
        if (row < 0)
            continue;
        imageVersions[row] = area->version();
        selected[row] = area->selected();
    }

    // k counts, in the device's order, the reported areas the image holds a version for.
    int k = 0;
    for (const VersionRecord& record : commandManager->deviceVersions()) {
        const int row = rowOfArea(record.areaName);
        if (row < 0)
            continue;
        captions[row]->setText(areaCaptions[row]);
        QString text = QStringLiteral(": ") + shownDeviceText(record.version);
        if (!imageVersions[row].isEmpty()) {
            if (selected[row]) {
                text += QStringLiteral(" -> ") + imageVersions[row];
                if (index == k)
                    text += message(10);
                else if (index > k)
                    text += message(11);
            }
            // k also advances for unselected areas, so index counts those areas too.
            ++k;
        }
        values[row]->setText(text);
        captions[row]->setVisible(true);
    }
    updateValueNames();
}

void UpdaterDlg::updateValueNames()
{
    QLabel* const values[kRows] = {form.label_ver1_2, form.label_ver2_2, form.label_ver3_2};
    for (int row = 0; row < kRows; ++row)
        values[row]->setAccessibleName(areaValueAccessibleName(areaCaptions[row], values[row]->text()));
}

void UpdaterDlg::resetVersionLabels(bool blank)
{
    // When blank is set, only message 3 is shown, in the first value row. Otherwise the rows are
    // rebuilt from the device with no progress suffix.
    for (QLabel* label : {form.label_ver1, form.label_ver2, form.label_ver3, form.label_ver1_2,
                          form.label_ver2_2, form.label_ver3_2})
        label->clear();
    if (blank) {
        form.label_ver1_2->setVisible(true);
        form.label_ver1_2->setText(message(3));
        updateValueNames();
        return;
    }
    updateVersionLabels(-1);
}

void UpdaterDlg::clearProgressSuffixes()
{
    for (QLabel* label : {form.label_ver1_2, form.label_ver2_2, form.label_ver3_2}) {
        QString text = label->text();
        // Removes both suffixes wherever they occur; the arrow and the versions stay.
        text.remove(message(10), Qt::CaseSensitive);
        text.remove(message(11), Qt::CaseSensitive);
        label->setText(text);
    }
    updateValueNames();
}

void UpdaterDlg::showValueLabels()
{
    for (QLabel* label : {form.label_ver1_2, form.label_ver2_2, form.label_ver3_2}) {
        label->setVisible(true);
        label->setPalette(QPalette()); // back to the window's colours after a blink
    }
}

void UpdaterDlg::startBlink()
{
    // Deleting any earlier timer first means repeated calls never leave two timers toggling
    // labels.
    stopBlink();
    blinkTimer = new QTimer(this);
    connect(blinkTimer, &QTimer::timeout, this, &UpdaterDlg::blink);
    // Each 500 ms tick toggles the current area's label, so one fade-out and fade-in takes a
    // second.
    blinkTimer->start(500);
}

void UpdaterDlg::stopBlink()
{
    if (!blinkTimer)
        return;
    blinkTimer->stop();
    disconnect(blinkTimer, &QTimer::timeout, this, &UpdaterDlg::blink);
    delete blinkTimer;
    blinkTimer = nullptr;
    // Restores the default palettes, so a label that was stopped while faded becomes readable
    // again.
    showValueLabels();
}

void UpdaterDlg::blink()
{
    // currentArea counts from 1; any value outside 1 to 3 leaves every label as it is.
    const int i = commandManager->currentArea() - 1;
    if (i < 0 || i >= kRows)
        return;

    // Row of the i-th image area that has a row; unmapped entries stay at row 0.
    int map[kRows] = {0, 0, 0};
    int filled = 0;
    for (const UFAreaData* area : commandManager->areas()) {
        if (filled == kRows)
            break;
        const int row = rowOfArea(area->areaName());
        // For example, image areas main, x, boot give map {1, 0, 0}, so currentArea 2 blinks row
        // 0.
        if (row >= 0)
            map[filled++] = row;
    }

    QLabel* const values[kRows] = {form.label_ver1_2, form.label_ver2_2, form.label_ver3_2};
    // The row fades out and in rather than leaving the window, so a screen reader keeps it.
    QLabel* label = values[map[i]];
    QPalette palette = label->palette();
    QColor text = palette.color(QPalette::WindowText);
    // A transparent text colour means the label is already faded, so the defaults are restored
    // instead; successive ticks therefore alternate.
    if (text.alpha() == 0) {
        label->setPalette(QPalette());
        return;
    }
    text.setAlpha(0);
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
}
