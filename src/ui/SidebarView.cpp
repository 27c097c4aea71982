/*
 * Joins the tag list, its selection and the three tag alerts to the view model. A change of the
 * tags resets the list model, and the reset handler then puts the button back on the Tags header
 * and highlights the selected item again. m_selection is the authority and the list merely mirrors
 * it: a click goes through rowSelected() to setSelection(), which also serves callers from
 * outside. Each alert keeps its names in members here, which the task behind its accept button
 * reads when it starts and clears when it has finished.
 */
#include "ui/SidebarView.h"

#include "library/LibraryViewModel.h"
#include "reader/ThemeIcon.h"
#include "ui/AlertBox.h"
#include "ui/SidebarListView.h"
#include "ui/SidebarModel.h"
#include "ui/TextFieldAlert.h"
#include "ui/TrashZone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace quarrylume {

SidebarView::SidebarView(LibraryViewModel &vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_model(new SidebarModel(this))
    , m_list(new SidebarListView(*m_model, this))
    , m_trash(new TrashZone(vm, this))
{
    setWindowTitle(tr("Quarrylume"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_trash);

    connect(&m_vm, &LibraryViewModel::allTagsChanged, this, &SidebarView::reloadTags);
    // The list already has its model here, and Qt calls slots in the order they were connected.
    // The list has thus finished its own reset before the new header widget and highlight are set;
    // the other way round it would wipe them.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        installTagsHeader();
        highlightSelection();
    });
    // Belongs to the current selection model; giving the list another model would replace that
    // object and leave this connection behind.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SidebarView::rowSelected);
    connect(m_list, &SidebarListView::paperDropped, this, &SidebarView::dropOnItem);
    connect(m_list, &QWidget::customContextMenuRequested, this, &SidebarView::contextMenuRequested);

    // Comes after the connections so that the reset it may cause reaches the handler above.
    reloadTags();
    // Needed when there are no tags: setTags() then sees an unchanged empty list and resets
    // nothing, so the handler does not run.
    highlightSelection();
}

void SidebarView::setSelection(const SidebarItem &item)
{
    // Stops repeated signals for the same item.
    if (item == m_selection)
        return;
    m_selection = item;
    // The list is brought in line before the signal, so receivers find both in agreement.
    highlightSelection();
    Q_EMIT selectionChanged();
}

void SidebarView::reloadTags()
{
    m_model->setTags(m_vm.allTags());
}

void SidebarView::installTagsHeader()
{
    // The list deletes the header row of the previous tags on its reset.
    m_newTagButton = nullptr;
    const QModelIndex header = m_model->tagsHeaderIndex();
    // Without tags there is no header row, and m_newTagButton stays null.
    if (!header.isValid())
        return;
    // Has no parent yet; setIndexWidget() below takes ownership of it.
    auto *row = new QWidget;
    // The list still paints the header text underneath, so the widget needs an opaque background
    // to cover it.
    row->setAutoFillBackground(true);
    row->setBackgroundRole(QPalette::Base);
    auto *title = new QLabel(header.data(Qt::DisplayRole).toString(), row);
    title->setFont(SidebarModel::headerFont());
    title->setEnabled(false); // drawn like the other headers
    auto *add = new QToolButton(row);
    const QIcon plus = themeIcon({QStringLiteral("list-add-symbolic"), QStringLiteral("list-add")});
    if (plus.isNull())
        add->setText(QStringLiteral("+")); // the style has no icon of its own for adding
    else
        add->setIcon(plus);
    add->setAutoRaise(true);
    // Gives assistive tools a name, as the button shows just an icon or a plus sign.
    add->setAccessibleName(tr("New Tag"));
    add->setObjectName(QStringLiteral("newTagButton"));
    connect(add, &QToolButton::clicked, this, &SidebarView::showNewTagAlert);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(title);
    layout->addStretch();
    layout->addWidget(add);
    m_list->setIndexWidget(header, row);
    m_newTagButton = add;
}

void SidebarView::highlightSelection()
{
    // The selection model emits selectionChanged during the calls below, and rowSelected() would
    // take that for a choice by the user. The flag makes it return at once.
    m_highlighting = true;
    // A tag without a row leaves the list unhighlighted, but m_selection keeps it. If the tag
    // comes back with a later reset, its row is highlighted again.
    const QModelIndex row = m_model->indexOf(m_selection);
    if (row.isValid())
        m_list->setCurrentIndex(row);
    else
        m_list->selectionModel()->clear();
    m_highlighting = false;
}

void SidebarView::rowSelected()
{
    if (m_highlighting)
        return;
    const QModelIndexList rows = m_list->selectionModel()->selectedIndexes();
    const std::optional<SidebarItem> item = rows.isEmpty() ? std::nullopt : m_model->itemAt(rows.first());
    if (!item) {
        highlightSelection(); // nothing chosen: the selection stays
        return;
    }
    setSelection(*item);
}

void SidebarView::contextMenuRequested(const QPoint &pos)
{
    // Empty space, headers and the fixed rows end here; a menu opens for tag rows alone.
    const std::optional<SidebarItem> item = m_model->itemAt(m_list->indexAt(pos));
    if (!item || !item->isTag())
        return;
    QMenu *menu = tagContextMenu(item->tagName());
    // Both indexAt() and the signal of a scroll area use viewport coordinates, so the mapping
    // starts from the viewport and not from the list.
    menu->popup(m_list->viewport()->mapToGlobal(pos));
}

QMenu *SidebarView::tagContextMenu(const QString &tag)
{
    auto *menu = new QMenu(this);
    // The menu deletes itself when it closes, so a caller shows it and does not keep the pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The actions hold their own copy of the tag, because popup() returns at once and the rows may
    // change while the menu is open.
    menu->addAction(themeIcon({QStringLiteral("edit-rename"), QStringLiteral("document-edit-symbolic")},
                              QStyle::SP_DialogResetButton),
                    tr("Rename"), this,
                    [this, tag] { showRenameTagAlert(tag); });
    menu->addAction(themeIcon({QStringLiteral("edit-delete")}, QStyle::SP_TrashIcon), tr("Delete"), this,
                    [this, tag] { showDeleteTagAlert(tag); });
    return menu;
}

void SidebarView::dropOnItem(const Paper &paper, const SidebarItem &item)
{
    m_vm.dropPaper(paper, item); // runs on by itself; the view model shows the item
}

// New Tag

void SidebarView::setNewTagName(const QString &name)
{
    m_newTagName = name;
    if (m_newTagAlert)
        m_newTagAlert->setText(name);
}

void SidebarView::showNewTagAlert()
{
    // An open alert is left alone, with what has been typed so far. The rename and delete alerts
    // differ: they switch to the newly requested tag.
    if (m_newTagAlert)
        return;
    m_newTagAlert = new TextFieldAlert(this,
                                       {.title = tr("New Tag"),
                                        .message = tr("Enter a name for the new tag."),
                                        .prompt = tr("Tag Name"),
                                        .acceptButton = tr("Create")},
                                       m_newTagName);
    // The dialog is deleted some time after it finishes. Clearing the pointer now lets
    // newTagAlert() report null and a new alert open before that.
    connect(m_newTagAlert, &QDialog::finished, this, [this] { m_newTagAlert = nullptr; });
    // createTag() reads m_newTagName and not the field, so edits have to be copied over as they
    // happen.
    connect(m_newTagAlert, &TextFieldAlert::textEdited, this, [this](const QString &text) { m_newTagName = text; });
    // The returned task is dropped here; it has already started and continues without its handle.
    connect(m_newTagAlert, &QDialog::accepted, this, [this] { createTag(); });
    connect(m_newTagAlert, &QDialog::rejected, this, [this] { setNewTagName({}); });
    m_newTagAlert->present();
}

QCoro::Task<> SidebarView::createTag()
{
    // Lives in the coroutine and outlasts the widget. After the co_await no member may be touched
    // before this pointer has been checked.
    const QPointer<SidebarView> self(this);
    QCoro::Task<> creating = m_vm.createTag(m_newTagName);
    co_await creating;
    if (self)
        setNewTagName({});
}

// Rename Tag

void SidebarView::setRenameNames(const QString &oldName, const QString &newName)
{
    m_renameOldName = oldName;
    m_renameNewName = newName;
    if (m_renameTagAlert)
        m_renameTagAlert->setText(newName);
}

QString SidebarView::renameMessage(const QString &tag)
{
    // arg() does not search the inserted text again, so a tag that itself contains "%1" is shown
    // as it is.
    return tr("Enter a new name for \"%1\". This will update all associated papers.").arg(tag);
}

void SidebarView::showRenameTagAlert(const QString &tag)
{
    // Both names start as the tag: accepting "physics" without an edit passes "physics" as old and
    // new name. This also refills the field of an alert that is already open, so just its message
    // is left to change below.
    setRenameNames(tag, tag);
    if (m_renameTagAlert) {
        m_renameTagAlert->setMessage(renameMessage(tag)); // the alert names the tag it renames
        return;
    }
    m_renameTagAlert = new TextFieldAlert(this,
                                          {.title = tr("Rename Tag"),
                                           .message = renameMessage(tag),
                                           .prompt = tr("New Tag Name"),
                                           .acceptButton = tr("Rename")},
                                          m_renameNewName);
    connect(m_renameTagAlert, &QDialog::finished, this, [this] { m_renameTagAlert = nullptr; });
    connect(m_renameTagAlert, &TextFieldAlert::textEdited, this,
            [this](const QString &text) { m_renameNewName = text; });
    connect(m_renameTagAlert, &QDialog::accepted, this, [this] { renameTag(); });
    connect(m_renameTagAlert, &QDialog::rejected, this, [this] { setRenameNames({}, {}); });
    m_renameTagAlert->present();
}

QCoro::Task<> SidebarView::renameTag()
{
    const QPointer<SidebarView> self(this);
    // The old name is kept apart from the edited one because the view model needs both.
    QCoro::Task<> renaming = m_vm.renameTag(m_renameOldName, m_renameNewName);
    co_await renaming;
    if (self)
        setRenameNames({}, {});
}

// Delete Tag

QString SidebarView::deleteMessage(const QString &tag)
{
    return tr("Are you sure you want to delete the tag \"%1\"? This will remove it from all papers but won't "
              "delete the papers themselves.")
        .arg(tag);
}

void SidebarView::showDeleteTagAlert(const QString &tag)
{
    // The Delete button reads this member when it is pressed, so the name and the text of an open
    // alert must change together. Otherwise the alert would name one tag and delete another.
    m_deleteTagName = tag;
    if (m_deleteTagAlert) {
        m_deleteTagAlert->setInformativeText(deleteMessage(tag)); // the alert names the tag it deletes
        return;
    }
    // Each callback checks its QPointer before it uses a member, in case the sidebar is gone when
    // the alert calls it.
    m_deleteTagAlert = openAlert(
        this, tr("Delete Tag"), deleteMessage(tag),
        {{tr("Delete"), QMessageBox::DestructiveRole, [this, self = QPointer(this)] {
              if (self)
                  deleteTag();
          }},
         {tr("Cancel"), QMessageBox::RejectRole, [this, self = QPointer(this)] {
              if (self)
                  m_deleteTagName.clear();
          }}},
        [this, self = QPointer(this)] {
            if (self)
                m_deleteTagAlert = nullptr;
        });
}

QCoro::Task<> SidebarView::deleteTag()
{
    // Guards the members after the wait, as in createTag().
    const QPointer<SidebarView> self(this);
    QCoro::Task<> deleting = m_vm.deleteTag(m_deleteTagName);
    co_await deleting;
    if (self)
        m_deleteTagName.clear();
}

} // namespace quarrylume
