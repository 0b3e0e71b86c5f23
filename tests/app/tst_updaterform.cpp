// The updater window's widgets as built, and the About box.

#include "MessageBoxAnswerer.h"

#include "app/AboutText.h"
#include "app/UpdaterDlg.h"
#include "drivers/DriverSelection.h"
#include "drivers/sim/SimDriver.h"
#include "engine/CommandManager.h"
#include "resources/Resources.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

class TestUpdaterForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void widgets_data();
    void widgets();
    void layoutTree();
    void windowSettings();
    void initialState();
    void tabMovesFromStartToAbout();

    void aboutTexts_data();
    void aboutTexts();
    void aboutBox();

private:
    std::unique_ptr<UpdaterDlg> dialog;
};

void TestUpdaterForm::initTestCase()
{
    kx40tInitResources();
    CommandManager::setTimeScaleForTesting(0.1);
    // A device that stays ready, so no outcome box interferes.
    SimSettings settings;
    settings.reentryMs = 100;
    setCurrentSimDevice(std::make_shared<SimDevice>(settings));
    QString error;
    // On failure the test stops here and prints the message that installDriver wrote into error.
    QVERIFY2(installDriver(DriverChoice::Sim, &error), qPrintable(error));
    // One dialog serves every test function below, so a test that changes its state changes what
    // later tests see.
    dialog = std::make_unique<UpdaterDlg>(false);
}

// Runs after each test function but tears down only after aboutBox, the last slot declared and so
// the last to run; the dialog is destroyed before the device is cleared and the driver is removed.
void TestUpdaterForm::cleanup()
{
    if (QTest::currentTestFunction() == QByteArray("aboutBox")) {
        dialog.reset();
        setCurrentSimDevice(nullptr);
        uninstallDriver();
    }
}

// Sets out one row per widget; the policies are stored as int because the columns are declared as
// int, and widgets() casts the widget's policies to int to compare them.
void TestUpdaterForm::widgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<bool>("bold");

    const int fixed = QSizePolicy::Fixed;
    const int preferred = QSizePolicy::Preferred;
    const int maximum = QSizePolicy::Maximum;
    const int expanding = QSizePolicy::Expanding;
    QTest::newRow("label") << "label" << "QLabel" << "Firmware Version" << preferred << fixed << false;
    QTest::newRow("aboutButton") << "aboutButton" << "QPushButton" << "About..." << fixed << fixed << false;
    QTest::newRow("label_ver1") << "label_ver1" << "QLabel" << "Boot" << maximum << preferred << false;
    QTest::newRow("label_ver2") << "label_ver2" << "QLabel" << "Main" << maximum << preferred << false;
    QTest::newRow("label_ver3") << "label_ver3" << "QLabel" << "Sub" << maximum << preferred << false;
    // The three value labels start with empty text and are the only bold widgets listed.
    QTest::newRow("label_ver1_2") << "label_ver1_2" << "QLabel" << "" << expanding << preferred << true;
    QTest::newRow("label_ver2_2") << "label_ver2_2" << "QLabel" << "" << expanding << preferred << true;
    QTest::newRow("label_ver3_2") << "label_ver3_2" << "QLabel" << "" << expanding << preferred << true;
    QTest::newRow("label_5") << "label_5" << "QLabel" << "Status" << preferred << preferred << false;
    QTest::newRow("label_status") << "label_status" << "QLabel" << "" << preferred << preferred << false;
    QTest::newRow("pushButton_start") << "pushButton_start" << "QPushButton" << "Start" << fixed << fixed << false;
}

void TestUpdaterForm::widgets()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QFETCH(bool, bold);

    auto* widget = dialog->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), dialog.get());
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    // Reads the text property generically, so one row shape covers both QLabel and QPushButton; a
    // widget with no such property would yield an empty string.
    QCOMPARE(widget->property("text").toString(), text);
    QCOMPARE(int(widget->sizePolicy().horizontalPolicy()), horizontal);
    QCOMPARE(int(widget->sizePolicy().verticalPolicy()), vertical);
    QCOMPARE(widget->sizePolicy().horizontalStretch(), 0);
    QCOMPARE(widget->sizePolicy().verticalStretch(), 0);
    QCOMPARE(widget->font().bold(), bold);
}

void TestUpdaterForm::layoutTree()
{
    auto* top = qobject_cast<QVBoxLayout*>(dialog->layout());
    QVERIFY(top);
    QCOMPARE(top->objectName(), QStringLiteral("verticalLayout"));
    QCOMPARE(top->count(), 4);
    const QStringList rows = {QStringLiteral("horizontalLayout_2"), QStringLiteral("gridLayout"),
                              QStringLiteral("formLayout_2"), QStringLiteral("horizontalLayout")};
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(top->itemAt(i)->layout()->objectName(), rows[i]);

    auto* caption = top->itemAt(0)->layout();
    QCOMPARE(caption->count(), 3);
    QCOMPARE(caption->itemAt(0)->widget()->objectName(), QStringLiteral("label"));
    QVERIFY(caption->itemAt(1)->spacerItem());
    QCOMPARE(caption->itemAt(1)->spacerItem()->sizeHint(), QSize(68, 20));
    QCOMPARE(caption->itemAt(2)->widget()->objectName(), QStringLiteral("aboutButton"));

    // The grid is 3 by 3: column 0 holds a fixed-width spacer that indents each row, column 1 the
    // name label and column 2 the value label.
    auto* grid = qobject_cast<QGridLayout*>(top->itemAt(1)->layout());
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->columnCount(), 3);
    const char* cells[3][2] = {{"label_ver1", "label_ver1_2"}, {"label_ver2", "label_ver2_2"},
                               {"label_ver3", "label_ver3_2"}};
    for (int row = 0; row < 3; ++row) {
        QSpacerItem* indent = grid->itemAtPosition(row, 0)->spacerItem();
        QVERIFY(indent);
        QCOMPARE(indent->sizeHint(), QSize(40, 20));
        QCOMPARE(indent->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(grid->itemAtPosition(row, 1)->widget()->objectName(), QLatin1String(cells[row][0]));
        QCOMPARE(grid->itemAtPosition(row, 2)->widget()->objectName(), QLatin1String(cells[row][1]));
        // An empty alignment means the value label fills its cell rather than being pinned to one
        // side.
        QCOMPARE(grid->itemAtPosition(row, 2)->alignment(), Qt::Alignment());
    }

    auto* form = qobject_cast<QFormLayout*>(top->itemAt(2)->layout());
    QVERIFY(form);
    QCOMPARE(form->fieldGrowthPolicy(), QFormLayout::AllNonFixedFieldsGrow);
    QCOMPARE(form->itemAt(0, QFormLayout::LabelRole)->widget()->objectName(), QStringLiteral("label_5"));
    QCOMPARE(form->itemAt(0, QFormLayout::FieldRole)->widget()->objectName(), QStringLiteral("label_status"));
    // Row 1 has a spacer in the label role, so the progress bar lines up under the status field in
    // column 2.
    QVERIFY(form->itemAt(1, QFormLayout::LabelRole)->spacerItem());
    QCOMPARE(form->itemAt(1, QFormLayout::FieldRole)->widget()->objectName(), QStringLiteral("progressBar"));

    auto* status = dialog->findChild<QLabel*>(QStringLiteral("label_status"));
    QCOMPARE(status->frameShape(), QFrame::Panel);
    QCOMPARE(status->frameShadow(), QFrame::Sunken);
    QCOMPARE(status->lineWidth(), 2);
    QCOMPARE(status->midLineWidth(), 0);
    QVERIFY(status->isEnabled());

    auto* bottom = top->itemAt(3)->layout();
    QCOMPARE(bottom->count(), 2);
    // The spacer comes first, so the Start button sits at the right end of the bottom row.
    QCOMPARE(bottom->itemAt(0)->spacerItem()->sizeHint(), QSize(118, 20));
    QCOMPARE(bottom->itemAt(1)->widget()->objectName(), QStringLiteral("pushButton_start"));
}

void TestUpdaterForm::windowSettings()
{
    QCOMPARE(dialog->objectName(), QStringLiteral("UpdaterDlg"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("KX40T Firmware Updater"));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog->size(), QSize(390, 208));
    // The title bar must not show the context help button.
    QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(!dialog->windowIcon().isNull());
    // Only the first size the icon reports is checked.
    QCOMPARE(dialog->windowIcon().availableSizes().value(0), QSize(128, 128));
    // The dialog is created without a parent, so it is a top-level window.
    QVERIFY(dialog->parent() == nullptr);
}

void TestUpdaterForm::initialState()
{
    // Before the first task has run.
    for (const char* name : {"label_ver1", "label_ver2", "label_ver3"})
        QVERIFY(dialog->findChild<QLabel*>(QLatin1String(name))->isHidden());
    // The name labels are hidden while the value labels are not, and Start stays disabled.
    for (const char* name : {"label_ver1_2", "label_ver2_2", "label_ver3_2"})
        QVERIFY(!dialog->findChild<QLabel*>(QLatin1String(name))->isHidden());
    QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("pushButton_start"))->isEnabled());
    auto* bar = dialog->findChild<QProgressBar*>(QStringLiteral("progressBar"));
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);
    QVERIFY(!bar->isTextVisible());
    // Text is hidden and the format is empty, so the bar shows no percentage.
    QCOMPARE(bar->format(), QString());
}

void TestUpdaterForm::tabMovesFromStartToAbout()
{
    auto* start = dialog->findChild<QPushButton*>(QStringLiteral("pushButton_start"));
    auto* about = dialog->findChild<QPushButton*>(QStringLiteral("aboutButton"));
    // Checks the focus chain directly on the shared dialog, which is never shown or changed.
    QCOMPARE(start->nextInFocusChain(), about);

    // What the user meets: Tab from Start reaches About, and Tab from About comes back.
    auto* other = std::make_unique<UpdaterDlg>(false).release();
    // The owner deletes the dialog when the function returns, including when a failed check
    // returns early.
    std::unique_ptr<UpdaterDlg> owner(other);
    auto* otherStart = other->findChild<QPushButton*>(QStringLiteral("pushButton_start"));
    auto* otherAbout = other->findChild<QPushButton*>(QStringLiteral("aboutButton"));
    // Start must be enabled, because a disabled button cannot take focus and Tab would skip it.
    otherStart->setEnabled(true);
    other->show();
    QVERIFY(QTest::qWaitForWindowExposed(other));
    otherStart->setFocus(Qt::OtherFocusReason);
    QCOMPARE(other->focusWidget(), otherStart);
    // Tab goes to the window; focus must move from Start to About and then wrap back to Start.
    QTest::keyClick(other, Qt::Key_Tab);
    QCOMPARE(other->focusWidget(), otherAbout);
    QTest::keyClick(other, Qt::Key_Tab);
    QCOMPARE(other->focusWidget(), otherStart);
    other->hide();
}

// aboutText puts the header line and a blank line first, then the notice with a blank line after
// its first full stop only; the text following that stop keeps its leading space.
void TestUpdaterForm::aboutTexts_data()
{
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("text");

    const QString head = QStringLiteral("KX40T Firmware Updater Version 1.0.1\n\n");
    QTest::newRow("two sentences") << QStringLiteral("Copyright 2024 Maker. All rights reserved.")
                                   << head + QStringLiteral("Copyright 2024 Maker.\n\n All rights reserved.");
    // For example, "A. B. C." becomes "A.\n\n B. C.": the break follows the first stop and the
    // later stops are left alone.
    QTest::newRow("first full stop only") << QStringLiteral("A. B. C.")
                                          << head + QStringLiteral("A.\n\n B. C.");
    // A notice that ends at its only stop gets a trailing blank line, a notice with no stop is
    // appended unchanged, and an empty notice leaves just the header.
    QTest::newRow("ends at stop") << QStringLiteral("Only one.") << head + QStringLiteral("Only one.\n\n");
    QTest::newRow("no full stop") << QStringLiteral("No stop here") << head + QStringLiteral("No stop here");
    QTest::newRow("empty") << QString() << head;
}

void TestUpdaterForm::aboutTexts()
{
    QFETCH(QString, notice);
    QFETCH(QString, text);
    QCOMPARE(::aboutText(notice), text);
    QCOMPARE(aboutTitle(), QStringLiteral("About KX40T Firmware Updater"));
}

void TestUpdaterForm::aboutBox()
{
    // The answerer records each box that opens while it exists, with the title, text and whether
    // an icon pixmap was set.
    MessageBoxAnswerer boxes;
    dialog->show();
    // The click must open exactly one box.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("aboutButton")), Qt::LeftButton);
    QCOMPARE(boxes.boxes().size(), 1);
    const SeenBox& box = boxes.boxes().first();
    QCOMPARE(box.title, QStringLiteral("About KX40T Firmware Updater"));
    // Splitting on blank lines gives three parts for the real notice: the header, the text up to
    // the first full stop, and everything after it.
    const QStringList paragraphs = box.text.split(QStringLiteral("\n\n"));
    QCOMPARE(paragraphs.size(), 3);
    QCOMPARE(paragraphs[0], QStringLiteral("KX40T Firmware Updater Version 1.0.1"));
    QVERIFY(paragraphs[1].endsWith(QLatin1Char('.')));
    // The middle part must end at the notice's first stop and contain no other stop, so the
    // remainder in the third part cannot be empty.
    QCOMPARE(paragraphs[1].count(QLatin1Char('.')), 1);
    QVERIFY(!paragraphs[2].isEmpty());
    QVERIFY(box.iconPixmapSet);
}

QTEST_MAIN(TestUpdaterForm)
#include "tst_updaterform.moc"
