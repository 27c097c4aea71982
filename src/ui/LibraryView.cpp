/*
 * Fills the paper grid from the view model's filtered list and shows a placeholder when there is
 * nothing to list. updateContent() rebuilds the whole entry list when the visible lists or the
 * loading state change. A scroll request is passed to the grid at once and withdrawn from the view
 * model after a delay.
 */
#include "ui/LibraryView.h"

#include "library/Delay.h"
#include "library/LibraryViewModel.h"
#include "library/ParsedQuery.h"
#include "ui/PaperGridPlaceholder.h"
#include "ui/PaperGridView.h"
#include "ui/PaperListModel.h"
#include "ui/WindowOpener.h"

#include <QMouseEvent>

namespace quarrylume {

LibraryView::LibraryView(LibraryViewModel &vm, WindowOpener &opener, CoverCache *covers, QWidget *parent)
    : PaperGridArea(vm, opener, covers, false, parent)
{
    connect(&vm, &LibraryViewModel::visibleListsChanged, this, &LibraryView::updateContent);
    connect(&vm, &LibraryViewModel::isLoadingChanged, this, &LibraryView::updateContent);
    connect(&vm, &LibraryViewModel::scrollToIdChanged, this, [this] { scrollToTarget(this->vm().scrollToId()); });
    connect(&grid(), &PaperGridView::emptySpaceClicked, this, [this] { this->vm().setSelectedPaper(std::nullopt); });
    updateContent();
}

void LibraryView::updateContent()
{
    LibraryViewModel &model = vm();
    // Both conditions are needed: a reload while papers are present goes on showing them instead
    // of the progress text.
    if (model.isLoading() && model.papers().isEmpty()) {
        paperModel().setEntries({});
        placeholder().showProgress(tr("Loading library…"));
        showPlaceholder();
        return;
    }
    const QList<Paper> papers = model.filteredPapers();
    QList<PaperListModel::Entry> entries;
    entries.reserve(papers.size());
    for (const Paper &paper : papers)
        entries.append({paper});
    paperModel().setEntries(std::move(entries));
    if (!papers.isEmpty()) {
        showGrid();
        return;
    }
    // The parsed filters decide, not the mere presence of text: a query that parses to no filters
    // gets the "No Papers" wording.
    if (ParsedQuery::parse(model.queryText()).hasFilters())
        placeholder().showUnavailable(tr("No Matches"), tr("No papers match your filter."));
    else
        placeholder().showUnavailable(tr("No Papers"), tr("Index a folder of PDFs to get started."));
    showPlaceholder();
}

void LibraryView::openCard(int row)
{
    openReader(paperModel().entry(row).paper);
}

void LibraryView::openReader(const Paper &paper)
{
    opener().openReader(PDFOpenRequest::make(QUrl::fromLocalFile(paper.filepath), std::nullopt, paper.id));
}

void LibraryView::mousePressEvent(QMouseEvent *event)
{
    // A click on the placeholder is a click into empty space too.
    if (event->button() == Qt::LeftButton)
        vm().setSelectedPaper(std::nullopt);
    // Accepted for every button, which keeps the click from travelling on to the parent widget.
    event->accept();
}

void LibraryView::scrollToTarget(const std::optional<QString> &paperId)
{
    // Withdrawing a request sets the id to none; a notification of that ends here and starts no
    // further timer.
    if (!paperId)
        return;
    grid().scrollToCard(*paperId);
    clearScrollRequestLater();
}

QCoro::Task<> LibraryView::clearScrollRequestLater()
{
    // The view may be destroyed during the wait, so the code after co_await uses this local
    // guarded pointer and no member of the view.
    const QPointer<LibraryViewModel> model(&vm());
    QCoro::Task<> waiting = sleepFor(SCROLL_REQUEST_LIFETIME);
    co_await waiting;
    if (model)
        model->setScrollToId(std::nullopt);
}

} // namespace quarrylume
