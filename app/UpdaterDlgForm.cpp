/*
 * Builds the updater window's widget tree by hand as four stacked rows. The first row holds a
 * caption and the About button. The second is a three-row grid of area captions and values. The
 * third is a status panel over a progress bar, and the last has the Start button at the right.
 * Each widget is parented to the dialog and stored in a public pointer field of the form, and
 * other dialog code reads those fields. The grid loop writes its labels back through pointers to
 * those fields. applyTexts runs last; it only sets texts, so it can be run again on its own.
 */
#include "app/UpdaterDlgForm.h"

#include "app/UpdaterDlg.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Replaces the policy but keeps the widget's own height-for-width setting.
void setPolicy(QWidget* widget, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    QSizePolicy policy(horizontal, vertical);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    // A height-for-width flag that is already on the widget survives the replacement of the
    // policy.
    policy.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
    widget->setSizePolicy(policy);
}

QLabel* makeLabel(UpdaterDlg* dialog, const char* name)
{
    auto* label = new QLabel(dialog);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton* makeButton(UpdaterDlg* dialog, const char* name)
{
    auto* button = new QPushButton(dialog);
    button->setObjectName(QString::fromLatin1(name));
    // Buttons stay at their size hint, whatever space the row offers.
    setPolicy(button, QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

void UpdaterDlgForm::buildForm(UpdaterDlg* dialog)
{
    // A name given before the call is kept; only an unnamed dialog becomes "UpdaterDlg".
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("UpdaterDlg"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->resize(390, 208);

    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    // Row 1: caption and About button.
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    label = makeLabel(dialog, "label");
    setPolicy(label, QSizePolicy::Preferred, QSizePolicy::Fixed);
    horizontalLayout_2->addWidget(label);
    // The fixed spacer keeps at least 68 pixels between the caption and the About button.
    horizontalLayout_2->addItem(new QSpacerItem(68, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    aboutButton = makeButton(dialog, "aboutButton");
    horizontalLayout_2->addWidget(aboutButton);
    verticalLayout->addLayout(horizontalLayout_2);

    // Row 2: one indented row per firmware area, caption then value.
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // The four arrays are indexed by row 0 to 2 and must stay in the same order. Row 0 is
    // label_ver1 with label_ver1_2, which applyTexts captions "Boot".
    QLabel** captions[] = {&label_ver1, &label_ver2, &label_ver3};
    QLabel** values[] = {&label_ver1_2, &label_ver2_2, &label_ver3_2};
    const char* captionNames[] = {"label_ver1", "label_ver2", "label_ver3"};
    const char* valueNames[] = {"label_ver1_2", "label_ver2_2", "label_ver3_2"};
    for (int row = 0; row < 3; ++row) {
        // A fixed 40-pixel spacer in column 0 indents every area row.
        gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum),
                            row, 0, 1, 1);
        QLabel* caption = makeLabel(dialog, captionNames[row]);
        setPolicy(caption, QSizePolicy::Maximum, QSizePolicy::Preferred);
        gridLayout->addWidget(caption, row, 1, 1, 1);
        *captions[row] = caption;
        QLabel* value = makeLabel(dialog, valueNames[row]);
        value->setTextFormat(Qt::PlainText); // shows the device's version: never markup
        // Values take the spare width in column 2, while the captions, set to Maximum, grow no
        // wider than their text.
        setPolicy(value, QSizePolicy::Expanding, QSizePolicy::Preferred);
        gridLayout->addWidget(value, row, 2, 1, 1);
        *values[row] = value;
    }
    verticalLayout->addLayout(gridLayout);

    // Row 3: status panel and progress bar.
    formLayout_2 = new QFormLayout();
    formLayout_2->setObjectName(QStringLiteral("formLayout_2"));
    formLayout_2->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    label_5 = makeLabel(dialog, "label_5");
    formLayout_2->setWidget(0, QFormLayout::LabelRole, label_5);
    label_status = makeLabel(dialog, "label_status");
    label_status->setEnabled(true);
    label_status->setFrameShape(QFrame::Panel);
    label_status->setFrameShadow(QFrame::Sunken);
    label_status->setLineWidth(2);
    label_status->setMidLineWidth(0);
    formLayout_2->setWidget(0, QFormLayout::FieldRole, label_status);
    formLayout_2->setItem(1, QFormLayout::LabelRole,
                          new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    progressBar = new QProgressBar(dialog);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setValue(0);
    // With the text hidden and an empty format, the bar shows no percentage, only its fill.
    progressBar->setTextVisible(false);
    formLayout_2->setWidget(1, QFormLayout::FieldRole, progressBar);
    verticalLayout->addLayout(formLayout_2);

    // Row 4: Start button at the bottom right.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(118, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_start = makeButton(dialog, "pushButton_start");
    horizontalLayout->addWidget(pushButton_start);
    verticalLayout->addLayout(horizontalLayout);

    {
        // Qt 6.4 ignores setTabOrder when a widget it moves ends the window's focus chain, as
        // Start does here; a focusable widget behind Start for the moment of the call avoids
        // that and leaves the chain as intended once it is gone.
        QWidget anchor(dialog);
        // TabFocus puts the anchor into the focus chain after Start. It is destroyed at the
        // closing brace, which takes it out of the chain again.
        anchor.setFocusPolicy(Qt::TabFocus);
        QWidget::setTabOrder(pushButton_start, aboutButton);
    }

    applyTexts(dialog);
}

void UpdaterDlgForm::applyTexts(UpdaterDlg* dialog)
{
    dialog->setWindowTitle(UpdaterDlg::tr("Firm Updater"));
    label->setText(UpdaterDlg::tr("Firmware Version"));
    aboutButton->setText(UpdaterDlg::tr("About..."));
    label_ver1->setText(UpdaterDlg::tr("Boot"));
    // The value and status labels start empty and are filled during the run, so calling this again
    // also clears them.
    label_ver1_2->setText(QString());
    label_ver2->setText(UpdaterDlg::tr("Main"));
    label_ver2_2->setText(QString());
    label_ver3->setText(UpdaterDlg::tr("Sub"));
    label_ver3_2->setText(QString());
    label_5->setText(UpdaterDlg::tr("Status"));
    label_status->setText(QString());
    progressBar->setFormat(QString());
    pushButton_start->setText(UpdaterDlg::tr("Start"));
}
