/*
 * Keeps a button's menu in step with the tags of the visible papers. The constructor creates the
 * menu before the first rebuildMenu, which fills it; each visibleListsChanged then fills it anew.
 */
#include "ui/RemoveTagMenuButton.h"

#include "library/LibraryViewModel.h"
#include "reader/ThemeIcon.h"
#include "ui/ActionText.h"

#include <QMenu>
#include <QPointer>

namespace quarrylume {

RemoveTagMenuButton::RemoveTagMenuButton(LibraryViewModel &vm, QWidget *parent) : QToolButton(parent), m_vm(vm)
{
    setText(tr("Remove Tag"));
    setIcon(themeIcon({QStringLiteral("tag-delete")}, QStyle::SP_DialogDiscardButton));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setToolTip(tr("Remove a tag from all visible papers"));
    setMenu(new QMenu(this));
    connect(&m_vm, &LibraryViewModel::visibleListsChanged, this, &RemoveTagMenuButton::rebuildMenu);
    rebuildMenu();
}

void RemoveTagMenuButton::rebuildMenu()
{
    const QStringList tags = m_vm.visibleTags(); // read once for the items and the enabled state
    QMenu *items = menu();
    items->clear();
    const QPointer<LibraryViewModel> vm(&m_vm);
    for (const QString &tag : tags) {
        // The handler keeps the tag itself, not the label made by actionText, because the view
        // model needs the exact tag. The pointer is checked when the entry is chosen.
        items->addAction(actionText(tag), this, [vm, tag] {
            if (vm)
                vm->removeTagFromVisible(tag); // runs on by itself
        });
    }
    setEnabled(!tags.isEmpty());
}

} // namespace quarrylume
