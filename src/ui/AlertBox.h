#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace quarrylume {

// One button of an alert, with what it does before the alert closes.
struct AlertButton {
    QString text;
    QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
    std::function<void()> action{};
};

// Opens an alert window-modal over the window of `parent` and returns at once.
// The title heads the alert, the message below it is shown as plain text.
// Escape presses the button of the reject role (or the only button); when a
// button is destructive, the default button is the one of the reject role, so
// Return never destroys anything. Whatever closes the alert, `closed` runs
// after the button's action, and the alert then deletes itself.
QMessageBox *openAlert(QWidget *parent, const QString &title, const QString &message,
                       const QList<AlertButton> &buttons, std::function<void()> closed = {});

} // namespace quarrylume
