/*
 * Fills the card grid from the view model's search results, or shows a placeholder instead.
 * updateContent runs at construction and when the visible lists or the loading flag change. It
 * keeps m_results and the model's rows in the same order, which openCard relies on to turn a row
 * into a result. Opening then goes through requestFor, which builds the reader request from the
 * result and the current query.
 */
#include "ui/SearchResultsView.h"

#include "library/LibraryViewModel.h"
#include "library/ParsedQuery.h"
#include "ui/PaperGridPlaceholder.h"
#include "ui/PaperListModel.h"
#include "ui/WindowOpener.h"

#include <QHash>

namespace quarrylume {

SearchResultsView::SearchResultsView(LibraryViewModel &vm, WindowOpener &opener, CoverCache *covers,
                                     QWidget *parent)
    : PaperGridArea(vm, opener, covers, true, parent)
{
    connect(&vm, &LibraryViewModel::visibleListsChanged, this, &SearchResultsView::updateContent);
    connect(&vm, &LibraryViewModel::isLoadingChanged, this, &SearchResultsView::updateContent);
    updateContent();
}

namespace {

// The card of a result whose paper is not listed.
Paper paperFromResult(const SearchResult &result)
{
    // The result supplies id, title, cover and file; authors, year, page count and tags stay
    // blank.
    return Paper{.id = result.paperId,
                 .title = result.title,
                 .authors = QString(),
                 .year = std::nullopt,
                 .pageCount = 0,
                 .coverPath = result.coverPath,
                 .filepath = result.filepath,
                 .tags = {}};
}

} // namespace

void SearchResultsView::updateContent()
{
    LibraryViewModel &model = vm();
    if (model.isLoading()) {
        // Results and rows are emptied together, so no row is left pointing to a result of the
        // former search.
        m_results.clear();
        paperModel().setEntries({});
        placeholder().showProgress(tr("Searching…"));
        showPlaceholder();
        return;
    }
    m_results = model.filteredSearchResults();
    // The first listed paper of each id, looked up once for all results.
    QHash<QString, Paper> listed;
    listed.reserve(model.papers().size());
    for (const Paper &paper : model.papers()) {
        // insert would replace an earlier paper with the same id, so later ones are skipped.
        if (!listed.contains(paper.id))
            listed.insert(paper.id, paper);
    }
    QList<PaperListModel::Entry> entries;
    entries.reserve(m_results.size());
    for (const SearchResult &result : m_results) {
        const auto found = listed.constFind(result.paperId);
        // A listed paper is preferred because it can also fill the fields a result does not have.
        entries.append({found != listed.cend() ? *found : paperFromResult(result),
                        result.passages.isEmpty() ? std::nullopt : std::optional(result.passages.first().text)});
    }
    paperModel().setEntries(std::move(entries));
    if (!m_results.isEmpty()) {
        showGrid();
        return;
    }
    const QString freeText = ParsedQuery::parse(model.queryText()).fullText;
    placeholder().showUnavailable(tr("No Results for \u201C%1\u201D").arg(freeText),
                                  tr("Check the spelling or try a new search."));
    showPlaceholder();
}

void SearchResultsView::openCard(int row)
{
    if (row < m_results.size())
        openResult(m_results.at(row));
}

QString SearchResultsView::highlightText(QString passage)
{
    // "...layers of rock..." becomes "layers of rock"; marks in the middle of the passage go too.
    return passage.remove(QStringLiteral("..."), Qt::CaseSensitive).trimmed();
}

PDFOpenRequest SearchResultsView::requestFor(const SearchResult &result, const QString &queryText)
{
    const QString freeText = ParsedQuery::parse(queryText).fullText;
    const bool hasPassage = !result.passages.isEmpty();
    // A result without passages opens at page 1, with the free text as the text to highlight.
    const qint64 page = hasPassage ? result.passages.first().page : 1;
    const QString text = hasPassage ? result.passages.first().text : freeText;
    return PDFOpenRequest::make(QUrl::fromLocalFile(result.filepath), page, result.paperId, freeText,
                                highlightText(text));
}

void SearchResultsView::openResult(const SearchResult &result)
{
    opener().openReader(requestFor(result, vm().queryText()));
}

} // namespace quarrylume
