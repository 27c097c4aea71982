#pragma once

#include "ui/TextFieldAlert.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QToolButton>

namespace quarrylume {

class LibraryViewModel;

// "Tag All": a menu that puts a tag, one of the library's or a new one, on
// every paper currently visible in the window.
class TagAllMenuButton final : public QToolButton {
    Q_OBJECT
public:
    explicit TagAllMenuButton(LibraryViewModel &vm, QWidget *parent = nullptr);

    // "New Tag…": opens "Tag All Visible" with an empty name field.
    void showNewTagAlert();
    // "Apply": creates the name trimmed of spaces and tabs and puts it on the
    // visible papers; a blank name does nothing.
    void applyNewTag();

    // The "Tag All Visible" alert while it is up; null otherwise.
    TextFieldAlert *newTagAlert() const { return m_newTagAlert; }
    const QString &newTagName() const { return m_newTagName; }

private:
    void rebuildMenu();
    QCoro::Task<> createAndApply(QString name);

    LibraryViewModel &m_vm;
    QPointer<TextFieldAlert> m_newTagAlert;
    QString m_newTagName;
};

} // namespace quarrylume
