/*
 * Builds a card's context menu and the question asked before a paper leaves the library. Both
 * return at once, and the work happens later in handlers that hold their own copy of the paper and
 * a guarded pointer to the view model. Removal from the library goes from the menu through
 * confirmPaperRemoval to deletePaper, while the tag entries call the view model directly.
 */
#include "ui/PaperGridItemMenu.h"

#include "library/LibraryViewModel.h"
#include "reader/ThemeIcon.h"
#include "ui/ActionText.h"

#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace quarrylume {

namespace {

// The tag a "Remove from" entry takes off: only a user tag shown in the sidebar.
std::optional<QString> removableShownTag(const SidebarItem &item)
{
    const std::optional<QString> tag = LibraryViewModel::tagFor(item);
    // The reading tag is left out because the toggle entry already takes it off; an item that
    // stands for no tag gives none either.
    if (!tag || *tag == LibraryViewModel::CURRENTLY_READING_TAG)
        return std::nullopt;
    return tag;
}

} // namespace

QMenu *makePaperCardMenu(LibraryViewModel &vm, const Paper &paper, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<LibraryViewModel> model(&vm);

    // Decided now, so that the action does what its label says.
    const bool reading = paper.tags.contains(LibraryViewModel::CURRENTLY_READING_TAG, Qt::CaseSensitive);
    QAction *toggle = reading
        ? menu->addAction(themeIcon({QStringLiteral("bookmark-remove")}, QStyle::SP_DialogCloseButton),
                          QObject::tr("Stop Reading"))
        : menu->addAction(themeIcon({QStringLiteral("bookmark-new-symbolic"), QStringLiteral("bookmark-new")},
                                    QStyle::SP_FileDialogContentsView),
                          QObject::tr("Mark as Currently Reading"));
    // `paper` is captured by value, as the caller's reference may be gone when the entry is
    // chosen. With the menu as context, the connection ends when the menu is deleted.
    QObject::connect(toggle, &QAction::triggered, menu, [model, paper, reading] {
        if (!model)
            return;
        if (reading)
            model->removeTag(paper, LibraryViewModel::CURRENTLY_READING_TAG);
        else
            model->addTag(paper, LibraryViewModel::CURRENTLY_READING_TAG);
    });

    if (const std::optional<QString> tag = removableShownTag(vm.currentSidebarItem())) {
        QAction *remove = menu->addAction(themeIcon({QStringLiteral("tag-delete")}, QStyle::SP_DialogDiscardButton),
                                          QObject::tr("Remove from %1").arg(actionText(*tag)));
        QObject::connect(remove, &QAction::triggered, menu, [model, paper, tag = *tag] {
            if (model)
                model->removeTag(paper, tag);
        });
    }

    menu->addSeparator();
    QAction *removeFromLibrary =
        menu->addAction(themeIcon({QStringLiteral("edit-delete")}, QStyle::SP_TrashIcon), QObject::tr("Remove from Library"));
    // Guarded because the handler runs later; if it is null by then, the box is simply made
    // without a parent.
    const QPointer<QWidget> owner(parent);
    QObject::connect(removeFromLibrary, &QAction::triggered, menu, [model, paper, owner] {
        if (model)
            confirmPaperRemoval(*model, paper, owner);
    });
    return menu;
}

QMessageBox *confirmPaperRemoval(LibraryViewModel &vm, const Paper &paper, QWidget *parent)
{
    auto *box = new QMessageBox(parent ? parent->window() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    // Keeps a title that contains markup, such as <i>x</i>, as literal characters instead of
    // letting the box format it.
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(QObject::tr("Remove from Library"));
    box->setText(QObject::tr("Remove \"%1\" from your library?").arg(paper.title));
    box->setInformativeText(
        QObject::tr("This will delete the paper's metadata, tags, and AI index. The PDF file itself will not be deleted."));
    QPushButton *remove = box->addButton(QObject::tr("Remove"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    // Return never removes anything by itself.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    const QPointer<LibraryViewModel> model(&vm);
    QObject::connect(remove, &QPushButton::clicked, box, [model, paper] {
        if (model)
            model->deletePaper(paper);
    });
    // open() does not wait for the answer, so the returned box is still showing. It is deleted on
    // closing, and callers must not keep the plain pointer beyond that.
    box->open();
    return box;
}

} // namespace quarrylume
