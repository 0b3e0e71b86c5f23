#pragma once
// The widgets and layouts of the updater window. The form owns nothing: every widget and
// layout is parented to the dialog (layouts through the top layout) and dies with it.

class QFormLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class UpdaterDlg;

class UpdaterDlgForm {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* label = nullptr;
    QPushButton* aboutButton = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* label_ver1 = nullptr;
    QLabel* label_ver1_2 = nullptr;
    QLabel* label_ver2 = nullptr;
    QLabel* label_ver2_2 = nullptr;
    QLabel* label_ver3 = nullptr;
    QLabel* label_ver3_2 = nullptr;
    QFormLayout* formLayout_2 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_status = nullptr;
    QProgressBar* progressBar = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* pushButton_start = nullptr;

    // Builds the widget tree, sets the tab order, then calls applyTexts. Connects nothing.
    void buildForm(UpdaterDlg* dialog);
    // Sets the texts of the form through the "UpdaterDlg" translation context.
    void applyTexts(UpdaterDlg* dialog);
};
