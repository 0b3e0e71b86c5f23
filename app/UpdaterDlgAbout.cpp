#include "app/UpdaterDlg.h"

#include "app/AboutText.h"
#include "texts/UserTexts.h"

#include <QMessageBox>

void UpdaterDlg::slotAboutBtnClicked()
{
    // The box takes its picture from the window icon it inherits from the dialog.
    QMessageBox::about(this, aboutTitle(), aboutText(QString::fromUtf8(copyrightText)));
}
