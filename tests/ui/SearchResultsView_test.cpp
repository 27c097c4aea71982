/*
 * Checks how full-text search results become cards, placeholder texts and reader requests. Two
 * tests call the view's static helpers directly. The others run a search through a view model over
 * a library of two papers, then read the view's list model, grid and placeholder or send mouse
 * events to the grid. They load the papers and show the view before searching, and a recording
 * opener collects the requests that double clicks produce.
 */
#include "library/LibraryFixture.h"
#include "library/ParsedQuery.h"
#include "ui/PaperGridPlaceholder.h"
#include "ui/PaperGridView.h"
#include "ui/PaperListModel.h"
#include "ui/SearchResultsView.h"

#include "RecordingWindowOpener.h"
#include "ShownWidget.h"

#include <QSignalSpy>

namespace quarrylume::testing {
namespace {

// Both stored texts contain "quantum", so one query finds both papers, and their tags, Physics and
// Biology, decide which of them a tag filter keeps.
class SearchResultsViewTest : public LibraryFixture {
protected:
    SearchResultsViewTest()
    {
        store({.id = "alpha", .title = "Alpha", .authors = "Ann", .filepath = "/p/alpha.pdf", .tags = {"Physics"}});
        store({.id = "beta", .title = "Beta", .authors = "Bo", .filepath = "/p/beta.pdf", .tags = {"Biology"}});
        storeText("alpha", "the quantum field of particles");
        storeText("beta", "a cell and its quantum biology");
    }

    // The view works on the caller's view model and the fixture's opener. Declare the view after
    // the view model, as the tests do, so that it is destroyed first.
    std::unique_ptr<SearchResultsView> shownView(LibraryViewModel &vm) { return shown(std::make_unique<SearchResultsView>(vm, opener)); }

    // Sets the query text as well, because performSearch receives just the full-text part of the
    // parsed query. Waiting in finish lets callers check the view right away, without polling.
    void searchFor(LibraryViewModel &vm, const QString &query)
    {
        vm.setQueryText(query);
        finish(vm.performSearch(ParsedQuery::parse(query).fullText));
    }

    // The ids come in row order, so comparing them with a list also checks the order of the cards.
    static QStringList shownIds(SearchResultsView &view)
    {
        QStringList ids;
        for (const PaperListModel::Entry &entry : view.paperModel().entries())
            ids.append(entry.paper.id);
        return ids;
    }

    RecordingWindowOpener opener;
};

TEST(SearchResultsHighlightTest, MarksAndBlanksAreTakenOff)
{
    // Each "..." mark goes and blanks at both ends are trimmed, while the blank between words
    // stays: "a ...b...c" gives "a bc". Four dots lose one mark and leave ".", and a passage of
    // nothing but marks and blanks becomes empty.
    const QList<std::pair<QString, QString>> cases = {
        {"...quantum... field theory...", "quantum field theory"},
        {"... the ...quantum... field ...", "the quantum field"},
        {"a ...b...c", "a bc"},
        {"... ...   ...", ""},
        {" \n...x...\t\n", "x"},
        {"....", "."},
        {"", ""},
    };
    for (const auto &[passage, highlight] : cases)
        EXPECT_EQ(SearchResultsView::highlightText(passage), highlight) << passage.toStdString();
}

TEST(SearchResultsRequestTest, OpensAtThePassageOrAtTheFirstPage)
{
    SearchResult withPassages;
    withPassages.paperId = "alpha";
    withPassages.title = "Alpha";
    withPassages.filepath = "/p/a b.pdf";
    // Two passages on different pages show that the first one decides: page 7, not 9.
    withPassages.passages = {{"...quantum... field", 7}, {"other ...quantum...", 9}};
    const PDFOpenRequest atPassage = SearchResultsView::requestFor(withPassages, "quantum year:2020");
    EXPECT_FALSE(atPassage.id.isNull());
    EXPECT_EQ(atPassage.url, QUrl::fromLocalFile("/p/a b.pdf"));
    EXPECT_EQ(atPassage.page, 7);
    EXPECT_EQ(atPassage.paperId, "alpha");
    EXPECT_EQ(atPassage.searchText, "quantum");
    EXPECT_EQ(atPassage.highlightText, "quantum field");

    SearchResult withoutPassages = withPassages;
    withoutPassages.passages.clear();
    // Without a passage the page falls back to 1 and the search text doubles as the highlight. The
    // title:x filter is in neither.
    const PDFOpenRequest atStart = SearchResultsView::requestFor(withoutPassages, "title:x quantum field");
    EXPECT_EQ(atStart.page, 1);
    EXPECT_EQ(atStart.searchText, "quantum field");
    EXPECT_EQ(atStart.highlightText, "quantum field");

    EXPECT_NE(SearchResultsView::requestFor(withPassages, "quantum").id, atPassage.id); // a fresh id each time
}

TEST_F(SearchResultsViewTest, CardsShowTheFirstPassageWithItsMarks)
{
    const auto vm = makeViewModel();
    finish(vm->loadPapers());
    const auto view = shownView(*vm);
    searchFor(*vm, "quantum");
    ASSERT_TRUE(view->showsGrid());
    ASSERT_EQ(vm->filteredSearchResults().size(), 2);
    for (const SearchResult &result : vm->filteredSearchResults()) {
        const int row = view->paperModel().rowOf(result.paperId);
        ASSERT_GE(row, 0);
        const QString passage = view->paperModel().index(row).data(PaperListModel::PassageRole).toString();
        EXPECT_EQ(passage, result.passages.first().text);
        EXPECT_TRUE(passage.contains("...quantum...")) << passage.toStdString();
        // The card holds the paper as the view model lists it, authors and tags included. The
        // index relies on alpha being listed before beta.
        EXPECT_EQ(view->paperModel().entry(row).paper, vm->papers().at(result.paperId == "alpha" ? 0 : 1));
    }
}

TEST_F(SearchResultsViewTest, ARemovedPaperLeavesTheResultsAndTheirGridWithoutANewSearch)
{
    const auto vm = makeViewModel();
    finish(vm->loadPapers());
    const auto view = shownView(*vm);
    searchFor(*vm, "quantum");
    ASSERT_EQ(shownIds(*view), QStringList({"alpha", "beta"}));
    // Settling before the log is cleared keeps late work of the first search from being counted
    // against the removal.
    settle();
    log.clear();
    QSignalSpy results(vm.get(), &LibraryViewModel::searchResultsChanged);

    finish(vm->deletePaper(*library.fetchPaper("alpha")));
    EXPECT_EQ(idsOf(vm->searchResults()), QStringList({"beta"}));
    EXPECT_EQ(results.count(), 1);
    EXPECT_EQ(shownIds(*view), QStringList({"beta"}));
    EXPECT_TRUE(view->showsGrid());
    // A search started by the removal gets time to reach the log here; otherwise the zero could be
    // read too early.
    settle();
    EXPECT_EQ(log.count("MATCH"), 0);
}

TEST_F(SearchResultsViewTest, ResultsStayInsideTheShownTag)
{
    const auto vm = makeViewModel();
    vm->setCurrentSidebarItem(SidebarItem::tag("Physics"));
    // Loading just the Physics papers keeps beta out of the listed papers, which the second half
    // of the test depends on.
    finish(vm->loadPapers("Physics"));
    const auto view = shownView(*vm);
    searchFor(*vm, "quantum");
    EXPECT_EQ(shownIds(*view), QStringList({"alpha"}));

    // All Papers keeps every result, also one whose paper is not listed:
    // its card is made from the result.
    vm->setCurrentSidebarItem(SidebarItem::all());
    EXPECT_EQ(vm->searchResults().size(), 2);
    const int beta = view->paperModel().rowOf("beta");
    ASSERT_GE(beta, 0);
    const Paper made = view->paperModel().entry(beta).paper;
    EXPECT_EQ(made.title, "Beta");
    // The stored author "Bo" and the tag "Biology" are absent: the result supplies title and path,
    // and the other fields stay empty.
    EXPECT_EQ(made.authors, "");
    EXPECT_EQ(made.year, std::nullopt);
    EXPECT_EQ(made.filepath, "/p/beta.pdf");
    EXPECT_TRUE(made.tags.isEmpty());

    QTest::mouseClick(view->grid().viewport(), Qt::LeftButton, {},
                      view->grid().cardRect(view->paperModel().index(beta)).center());
    QTRY_VERIFY(vm->selectedPaper().has_value());
    EXPECT_EQ(*vm->selectedPaper(), made);
}

TEST_F(SearchResultsViewTest, SearchingAndNothingFoundReplaceTheGrid)
{
    const auto vm = makeViewModel();
    finish(vm->loadPapers());
    const auto view = shownView(*vm);
    searchFor(*vm, "quantum");
    ASSERT_TRUE(view->showsGrid());

    // The first search's results are still held at this point, so the loading state has to win
    // over them.
    vm->setIsLoading(true);
    EXPECT_FALSE(view->showsGrid());
    EXPECT_TRUE(view->placeholder().showsProgress());
    EXPECT_EQ(view->placeholder().description(), "Searching…");

    // The finished search also ends the progress display switched on by hand above. The title
    // quotes "zebra" alone, without the year filter.
    searchFor(*vm, "zebra year:2020");
    EXPECT_FALSE(view->showsGrid());
    EXPECT_FALSE(view->placeholder().showsProgress());
    EXPECT_EQ(view->placeholder().title(), "No Results for \u201Czebra\u201D");
}

TEST_F(SearchResultsViewTest, DoubleClickOpensAReaderAtThePassage)
{
    const auto vm = makeViewModel();
    finish(vm->loadPapers());
    const auto view = shownView(*vm);
    searchFor(*vm, "quantum");
    const int row = view->paperModel().rowOf("beta");
    ASSERT_GE(row, 0);
    const QPoint centre = view->grid().cardRect(view->paperModel().index(row)).center();
    // The same card is opened twice to show that each double click yields a request with its own
    // id.
    QTest::mouseDClick(view->grid().viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->grid().viewport(), Qt::LeftButton, {}, centre);
    QTRY_COMPARE(opener.readers.size(), 2);
    const PDFOpenRequest &request = opener.readers.first();
    EXPECT_EQ(request.url, QUrl::fromLocalFile("/p/beta.pdf"));
    EXPECT_EQ(request.page, 1);
    EXPECT_EQ(request.paperId, "beta");
    EXPECT_EQ(request.searchText, "quantum");
    // The passage spans beta's whole stored text, so the highlight equals that text once the marks
    // around "quantum" are gone.
    EXPECT_EQ(request.highlightText, "a cell and its quantum biology");
    EXPECT_NE(opener.readers.at(1).id, request.id);
}

} // namespace
} // namespace quarrylume::testing
