#pragma once

#include "library/SidebarItem.h"
#include "model/Paper.h"
#include "ui/TextFieldAlert.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

class QMenu;
class QToolButton;

namespace quarrylume {

class LibraryViewModel;
class SidebarListView;
class SidebarModel;
class TrashZone;

// The sidebar column of a library window: All Papers, the smart lists and the
// user's tags, with the trash zone below them. Its selection chooses the list
// the window shows; tags are created, renamed and deleted through its three
// alerts, and papers dropped on its rows are tagged through the view model.
class SidebarView final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(quarrylume::SidebarItem selection READ selection WRITE setSelection NOTIFY selectionChanged)
public:
    explicit SidebarView(LibraryViewModel &vm, QWidget *parent = nullptr);

    // The selected item. The row showing it is highlighted; none is when no row
    // shows it (a tag that is gone). Clicking a row selects its item.
    const SidebarItem &selection() const { return m_selection; }
    void setSelection(const SidebarItem &item);

    // The "plus" button of the Tags header: opens "New Tag" with the name as it is.
    void showNewTagAlert();
    // The tag rows' context menu: "Rename" and "Delete".
    QMenu *tagContextMenu(const QString &tag);
    // "Rename": opens "Rename Tag" with the field holding the tag's name.
    void showRenameTagAlert(const QString &tag);
    // "Delete": asks to delete the tag.
    void showDeleteTagAlert(const QString &tag);
    // A paper dropped on a row: tags it through the view model.
    void dropOnItem(const Paper &paper, const SidebarItem &item);

    // The alerts that are up; null when closed.
    TextFieldAlert *newTagAlert() const { return m_newTagAlert; }
    TextFieldAlert *renameTagAlert() const { return m_renameTagAlert; }
    QMessageBox *deleteTagAlert() const { return m_deleteTagAlert; }

    const QString &newTagName() const { return m_newTagName; }
    const QString &renameOldName() const { return m_renameOldName; }
    const QString &renameNewName() const { return m_renameNewName; }
    const QString &deleteTagName() const { return m_deleteTagName; }

    // The "plus" button of the Tags header; null without tags.
    QToolButton *newTagButton() const { return m_newTagButton; }
    SidebarListView *list() const { return m_list; }
    SidebarModel *model() const { return m_model; }
    TrashZone *trashZone() const { return m_trash; }

Q_SIGNALS:
    void selectionChanged();

private:
    void reloadTags();
    void installTagsHeader();
    void highlightSelection();
    void rowSelected();
    void contextMenuRequested(const QPoint &pos);

    static QString renameMessage(const QString &tag);
    static QString deleteMessage(const QString &tag);

    void setNewTagName(const QString &name);
    void setRenameNames(const QString &oldName, const QString &newName);

    // The buttons' tasks; the sidebar may be gone when the operation returns.
    QCoro::Task<> createTag();
    QCoro::Task<> renameTag();
    QCoro::Task<> deleteTag();

    LibraryViewModel &m_vm;
    SidebarModel *m_model;
    SidebarListView *m_list;
    TrashZone *m_trash;
    SidebarItem m_selection = SidebarItem::all();
    bool m_highlighting = false;
    QPointer<QToolButton> m_newTagButton;

    QPointer<TextFieldAlert> m_newTagAlert;
    QString m_newTagName;
    QPointer<TextFieldAlert> m_renameTagAlert;
    QString m_renameOldName;
    QString m_renameNewName;
    QPointer<QMessageBox> m_deleteTagAlert;
    QString m_deleteTagName;
};

} // namespace quarrylume
