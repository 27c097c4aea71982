/*
 * Offers the library's tags in a popup menu, followed by an entry for a new one. The menu is
 * filled at construction and again whenever the view model reports changed tags. Choosing a tag
 * applies it directly, while a new name passes from the alert through applyNewTag() to
 * createAndApply().
 */
#include "ui/TagAllMenuButton.h"

#include "library/LibraryViewModel.h"
#include "model/TextRules.h"
#include "reader/ThemeIcon.h"
#include "ui/ActionText.h"
#include "ui/TextFieldAlert.h"

#include <QMenu>

namespace quarrylume {

TagAllMenuButton::TagAllMenuButton(LibraryViewModel &vm, QWidget *parent) : QToolButton(parent), m_vm(vm)
{
    setText(tr("Tag All"));
    setIcon(themeIcon({QStringLiteral("tag")}, QStyle::SP_FileDialogContentsView));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setToolTip(tr("Apply a tag to all visible papers"));
    setMenu(new QMenu(this));
    connect(&m_vm, &LibraryViewModel::allTagsChanged, this, &TagAllMenuButton::rebuildMenu);
    rebuildMenu();
}

void TagAllMenuButton::rebuildMenu()
{
    QMenu *items = menu();
    items->clear();
    const QPointer<LibraryViewModel> vm(&m_vm);
    for (const QString &tag : m_vm.allTags()) {
        // The label goes through actionText(), but the action applies the tag itself, so the
        // label's form has no effect on the name used.
        items->addAction(actionText(tag), this, [vm, tag] {
            if (vm)
                vm->applyTagToVisible(tag); // runs on by itself
        });
    }
    // The separator would have nothing above it without tags.
    if (!m_vm.allTags().isEmpty())
        items->addSeparator();
    items->addAction(tr("New Tag\u2026"), this, &TagAllMenuButton::showNewTagAlert);
}

void TagAllMenuButton::showNewTagAlert()
{
    // Clears an open alert's field too, unlike the sidebar's New Tag alert, which keeps its text.
    m_newTagName.clear();
    if (m_newTagAlert) {
        m_newTagAlert->setText(m_newTagName);
        return;
    }
    m_newTagAlert = new TextFieldAlert(this,
                                       {.title = tr("Tag All Visible"),
                                        .message = tr("Enter a tag name to apply to all visible papers."),
                                        .prompt = tr("Tag Name"),
                                        .acceptButton = tr("Apply")},
                                       m_newTagName);
    connect(m_newTagAlert, &QDialog::finished, this, [this] { m_newTagAlert = nullptr; });
    connect(m_newTagAlert, &TextFieldAlert::textEdited, this, [this](const QString &text) { m_newTagName = text; });
    connect(m_newTagAlert, &QDialog::accepted, this, &TagAllMenuButton::applyNewTag);
    m_newTagAlert->present();
}

void TagAllMenuButton::applyNewTag()
{
    // For example, " optics" becomes "optics", and a name of spaces alone becomes empty and is
    // dropped.
    const QString name = text::trimmedSpacesAndTabs(m_newTagName);
    if (!name.isEmpty())
        createAndApply(name); // runs on by itself
}

// Takes the name by value because the caller's string is gone once the coroutine first waits.
// After that wait it uses no member, so the button itself may be deleted meanwhile; only the view
// model is checked again.
QCoro::Task<> TagAllMenuButton::createAndApply(QString name)
{
    const QPointer<LibraryViewModel> vm(&m_vm);
    QCoro::Task<> creating = vm->createTag(name);
    co_await creating;
    // A failed creation shows its error; the tag still goes on the papers.
    if (!vm)
        co_return;
    QCoro::Task<> applying = vm->applyTagToVisible(name);
    co_await applying;
}

} // namespace quarrylume
