/*
 * Builds a message box from a list of buttons and opens it without blocking the caller. Each
 * action is stored under the button Qt made for it, and one handler on the finished signal looks
 * up the clicked button.
 */
#include "ui/AlertBox.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>

namespace quarrylume {

namespace {

// QMessageBox applies its text format to the main text only; a data text in
// the informative text must not be read as markup either.
void showInformativeTextPlain(QMessageBox &box)
{
    // The label is looked up by Qt's own object name and is created when an informative text is
    // set, so this has to run after setInformativeText. If no label is found, nothing changes.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

} // namespace

QMessageBox *openAlert(QWidget *parent, const QString &title, const QString &message,
                       const QList<AlertButton> &buttons, std::function<void()> closed)
{
    auto *box = new QMessageBox(parent ? parent->window() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(message);
    showInformativeTextPlain(*box);

    auto actions = std::make_shared<QHash<QAbstractButton *, std::function<void()>>>();
    QPushButton *rejecting = nullptr;
    QPushButton *first = nullptr;
    bool destructive = false;
    for (const AlertButton &button : buttons) {
        QPushButton *added = box->addButton(button.text, button.role);
        actions->insert(added, button.action);
        if (!first)
            first = added;
        if (button.role == QMessageBox::RejectRole)
            rejecting = added;
        destructive = destructive || button.role == QMessageBox::DestructiveRole;
    }
    if (rejecting)
        box->setEscapeButton(rejecting);
    else if (buttons.size() == 1)
        box->setEscapeButton(first);
    // With a destructive button first and a reject button second, the default is the second;
    // without a reject button it is the first, whatever its role.
    box->setDefaultButton(destructive && rejecting ? rejecting : first);

    QObject::connect(box, &QMessageBox::finished, box, [box, actions, closed = std::move(closed)] {
        // A button without an action, or no clicked button at all, yields an empty function here,
        // which is skipped.
        if (const std::function<void()> action = actions->value(box->clickedButton()))
            action();
        if (closed)
            closed();
    });
    box->open();
    return box;
}

} // namespace quarrylume
