/*
 * Builds the detail panel's scrolling page for one paper: page count or edit form, tag chips, file
 * buttons and bookmarks. The page works from its own copy of the paper, and clicks and saves read
 * that copy when they happen. Edits and tag changes go out as requests to the view model and leave
 * the copy as it is; the page changes when setPaper brings a paper that differs. setPaper then
 * closes the edit form, redraws the labels and chips, and passes the paper on to the bookmarks.
 */
#include "ui/DetailsView.h"

#include "library/LibraryViewModel.h"
#include "model/TextRules.h"
#include "reader/ThemeIcon.h"
#include "ui/BookmarksTab.h"
#include "ui/FlowLayout.h"
#include "ui/GrowingTextField.h"
#include "ui/LayoutClearing.h"
#include "ui/TagChip.h"
#include "ui/ViewStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace quarrylume {

namespace {

QPushButton *smallButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFont(viewstyle::caption());
    return button;
}

// Tags that start with an underscore get no chip but stay in the paper's tag list: "_x" is hidden,
// "a_b" is shown.
bool isVisibleTag(const QString &tag)
{
    return !tag.startsWith(QLatin1Char('_'));
}

} // namespace

// The library, pool and windows in `services` are references, so those objects must outlive this
// view. `vm` is kept as a pointer that the handlers test before use.
DetailsView::DetailsView(LibraryViewModel &vm, const Paper &paper, DetailPanelServices services, QWidget *parent)
    : QWidget(parent), m_vm(&vm), m_services(std::move(services)), m_paper(paper)
{
    // Has no parent here because the scroll area takes ownership of it in setWidget. The sections
    // are made with this view as parent and move under `content` when they are added to its
    // layout.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    m_infoRow = makeInfoRow();
    m_editForm = makeEditForm();
    column->addWidget(m_infoRow);
    column->addWidget(m_editForm);
    column->addWidget(viewstyle::divider(content));
    column->addWidget(makeTagsSection());
    column->addWidget(viewstyle::divider(content));
    column->addWidget(makeActions());
    column->addWidget(viewstyle::divider(content));
    m_bookmarks = new BookmarksTab(vm, m_services.library, m_services.pool, m_services.windows, paper, content);
    column->addWidget(m_bookmarks, 1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("detailsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the viewport. With the horizontal bar switched off,
    // anything wider than the viewport could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(content);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(scroll);

    // Both the info row and the edit form exist by now, and this leaves just one of them showing.
    // showPaper fills the page count label and the chip layout, so it too must come after the
    // sections are made.
    setEditing(false);
    showPaper();
}

QWidget *DetailsView::makeInfoRow()
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("infoRow"));
    auto *icon = new QLabel(row);
    // The icon is as tall as a line of the caption font, to match the page count beside it.
    const int iconSize = QFontMetrics(viewstyle::caption()).height();
    icon->setPixmap(themeIcon({QStringLiteral("text-x-generic")}, QStyle::SP_FileIcon).pixmap(iconSize));
    m_pageCount = new QLabel(row);
    m_pageCount->setObjectName(QStringLiteral("pageCount"));
    m_pageCount->setTextFormat(Qt::PlainText);
    m_pageCount->setFont(viewstyle::caption());
    viewstyle::makeSecondary(*m_pageCount);
    QPushButton *edit = smallButton(tr("Edit Info"), row);
    edit->setObjectName(QStringLiteral("editInfoButton"));
    // The fields are filled before the form appears, so it opens with the current paper's values
    // and not with text left from an earlier, cancelled edit.
    connect(edit, &QPushButton::clicked, this, [this] {
        startEditing();
        setEditing(true);
    });

    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(icon);
    layout->addWidget(m_pageCount);
    layout->addStretch(1);
    layout->addWidget(edit);
    return row;
}

QWidget *DetailsView::makeEditForm()
{
    auto *form = new QWidget(this);
    form->setObjectName(QStringLiteral("editForm"));
    m_editTitle = new GrowingTextField(form);
    m_editTitle->setObjectName(QStringLiteral("titleField"));
    m_editTitle->setFont(viewstyle::headline());
    m_editTitle->setPlaceholderText(tr("Title"));
    m_editAuthors = new QLineEdit(form);
    m_editAuthors->setObjectName(QStringLiteral("authorsField"));
    m_editAuthors->setFont(viewstyle::subheadline());
    m_editAuthors->setPlaceholderText(tr("Authors"));
    m_editYear = new QLineEdit(form);
    m_editYear->setObjectName(QStringLiteral("yearField"));
    m_editYear->setFont(viewstyle::caption());
    m_editYear->setPlaceholderText(tr("Year"));
    m_editYear->setFixedWidth(80);

    QPushButton *save = smallButton(tr("Save"), form);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setDefault(true); // the prominent one of the two
    connect(save, &QPushButton::clicked, this, &DetailsView::saveEdits);
    QPushButton *cancel = smallButton(tr("Cancel"), form);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Cancelling just hides the form; the typed text stays in the fields until the next
    // startEditing overwrites it.
    connect(cancel, &QPushButton::clicked, this, [this] { setEditing(false); });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_editTitle);
    layout->addWidget(m_editAuthors);
    layout->addWidget(m_editYear);
    layout->addLayout(buttons);
    return form;
}

QWidget *DetailsView::makeTagsSection()
{
    auto *section = new QWidget(this);
    auto *title = new QLabel(tr("Tags"), section);
    title->setFont(viewstyle::headline());

    m_chips = new QWidget(section);
    m_chips->setObjectName(QStringLiteral("tagChips"));
    m_chipsLayout = new FlowLayout(6, m_chips);

    m_newTag = new QLineEdit(section);
    m_newTag->setObjectName(QStringLiteral("newTagField"));
    m_newTag->setPlaceholderText(tr("Add tag…"));
    m_addTag = new QPushButton(tr("Add"), section);
    m_addTag->setObjectName(QStringLiteral("addTagButton"));
    // The field starts empty and textChanged fires only on a change, so the button has to be
    // disabled by hand at first.
    m_addTag->setEnabled(false);
    connect(m_newTag, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_addTag->setEnabled(!text::trimmedSpacesAndTabs(text).isEmpty()); });
    // Return reaches submitNewTag even while the Add button is disabled, which is why that method
    // tests for an empty tag itself.
    connect(m_newTag, &QLineEdit::returnPressed, this, &DetailsView::submitNewTag);
    connect(m_addTag, &QPushButton::clicked, this, &DetailsView::submitNewTag);

    auto *adding = new QHBoxLayout;
    adding->addWidget(m_newTag, 1);
    adding->addWidget(m_addTag);

    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(m_chips);
    layout->addLayout(adding);
    return section;
}

QWidget *DetailsView::makeActions()
{
    auto *actions = new QWidget(this);
    auto *open = new QPushButton(themeIcon({QStringLiteral("document-open")}, QStyle::SP_DialogOpenButton),
                                 tr("Open File"), actions);
    open->setObjectName(QStringLiteral("openFileButton"));
    // The path is read from m_paper at the click, so the button follows setPaper without being
    // connected again.
    connect(open, &QPushButton::clicked, this, [this] { m_services.files.openInDefaultApp(m_paper.filepath); });
    auto *reveal = new QPushButton(themeIcon({QStringLiteral("folder")}, QStyle::SP_DirIcon),
                                   tr("Show in Folder"), actions);
    reveal->setObjectName(QStringLiteral("revealButton"));
    connect(reveal, &QPushButton::clicked, this, [this] { m_services.files.revealInFileViewer(m_paper.filepath); });

    auto *layout = new QHBoxLayout(actions);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(open);
    layout->addWidget(reveal);
    layout->addStretch(1);
    return actions;
}

// An equal paper changes nothing, so being handed the same paper again does not disturb an edit in
// progress. One that differs closes the form and drops the unsaved text.
void DetailsView::setPaper(const Paper &paper)
{
    if (paper == m_paper)
        return;
    // Must come before showPaper, which reads the page count and tags from m_paper.
    m_paper = paper;
    setEditing(false);
    showPaper();
    m_bookmarks->setPaper(paper);
}

// Accepts one optional sign followed by ASCII digits only: "+2019" gives 2019 and "-44" gives -44.
// Empty text, a lone sign, "+-5", "20a1" and numbers too large for 64 bits give nullopt.
std::optional<qint64> DetailsView::parseYear(QStringView text)
{
    // Used to check the characters after the sign. The test is on '0' to '9' because toLongLong by
    // itself would also let surrounding whitespace through.
    const QStringView digits = text.startsWith(u'+') || text.startsWith(u'-') ? text.mid(1) : text;
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        }))
        return std::nullopt;
    bool ok = false;
    // toLongLong takes a leading "-" but not "+".
    const qint64 magnitude = (text.startsWith(u'-') ? text : digits).toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(magnitude) : std::nullopt;
}

void DetailsView::startEditing()
{
    m_editTitle->setExactText(m_paper.title);
    m_editAuthors->setText(m_paper.authors);
    m_editAuthors->setCursorPosition(0); // long author lists show their start
    m_editYear->setText(m_paper.year ? QString::number(*m_paper.year) : QString());
}

// Compares the trimmed fields with m_paper and sends the view model just what differs, with
// nullopt standing for a field left alone. m_paper is not touched here.
void DetailsView::saveEdits()
{
    const QString title = text::trimmedSpacesAndTabs(m_editTitle->exactText());
    const QString authors = text::trimmedSpacesAndTabs(m_editAuthors->text());
    const std::optional<qint64> year = parseYear(text::trimmedSpacesAndTabs(m_editYear->text()));

    // An emptied title counts as no change, so the old one stays. Authors may be emptied: clearing
    // "A. Smith" sends an empty string, not nullopt.
    const bool titleChanged = title != m_paper.title && !title.isEmpty();
    const bool authorsChanged = authors != m_paper.authors;
    const bool yearChanged = year != m_paper.year;
    // The form closes even when nothing changed and no request is sent.
    setEditing(false);
    if (!(titleChanged || authorsChanged || yearChanged) || !m_vm)
        return;
    // Runs on by itself; the view model reports failures and hands back the paper.
    m_vm->updatePaperMetadata(m_paper, titleChanged ? std::optional(title) : std::nullopt,
                              authorsChanged ? std::optional(authors) : std::nullopt,
                              yearChanged ? year : std::nullopt);
}

// Keeps the info row and the edit form mutually exclusive: one is hidden whenever the other is
// shown.
void DetailsView::setEditing(bool editing)
{
    m_isEditing = editing;
    m_infoRow->setVisible(!editing);
    m_editForm->setVisible(editing);
}

void DetailsView::submitNewTag()
{
    const QString tag = text::trimmedSpacesAndTabs(m_newTag->text());
    if (tag.isEmpty() || !m_vm)
        return;
    m_vm->addTag(m_paper, tag); // runs on by itself
    // Clearing the field fires textChanged, which disables the Add button again.
    m_newTag->clear();
}

void DetailsView::removeChipTag(const QString &tag)
{
    if (m_vm)
        m_vm->removeTag(m_paper, tag); // runs on by itself
}

void DetailsView::showPaper()
{
    m_pageCount->setText(tr("%1 pages").arg(QString::number(m_paper.pageCount)));
    showTags();
}

// Rebuilds the whole row of chips from m_paper.tags, in the order of that list.
void DetailsView::showTags()
{
    clearLayoutLater(*m_chipsLayout);
    for (const QString &tag : m_paper.tags) {
        if (!isVisibleTag(tag))
            continue;
        auto *chip = new TagChip(tag, m_chips);
        // The tag is captured by value because the loop's reference points into m_paper.tags,
        // which setPaper replaces while the chip may still be waiting for a click.
        connect(chip, &TagChip::removeRequested, this, [this, tag] { removeChipTag(tag); });
        m_chipsLayout->addWidget(chip);
    }
}

} // namespace quarrylume
