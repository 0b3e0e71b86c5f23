#pragma once
// Answers the modal message boxes a test meets: polls the active modal widget, records each
// box's title, text and icon, and presses its OK button, unless told to hold the boxes open
// until a condition holds (to let the program move on while a box is shown).

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <functional>

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool iconPixmapSet = false;
};

class MessageBoxAnswerer : public QObject {
public:
    MessageBoxAnswerer()
    {
        connect(&timer, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
        timer.start(10);
    }

    // While set and false, a box is recorded but left open.
    void holdUntil(std::function<bool()> condition) { release = std::move(condition); }

    // Called once per box, when it is first seen (for checks of the window behind it).
    void onShown(std::function<void(QMessageBox*)> callback) { shown = std::move(callback); }

    const QList<SeenBox>& boxes() const { return seen; }
    QStringList texts() const
    {
        QStringList out;
        for (const SeenBox& box : seen)
            out << box.text;
        return out;
    }
    bool boxOpen() const { return !current.isNull(); }

private:
    void poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (box != current) {
            current = box;
            seen.append({box->windowTitle(), box->text(), box->icon(), !box->iconPixmap().isNull()});
            if (shown)
                shown(box);
        }
        if (release && !release())
            return;
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        if (ok)
            ok->click();
        else
            box->close();
        current = nullptr;
    }

    QTimer timer;
    QList<SeenBox> seen;
    QPointer<QMessageBox> current;
    std::function<bool()> release;
    std::function<void(QMessageBox*)> shown;
};
