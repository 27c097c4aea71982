/*
 * Sets papers, search results, query text and the selected sidebar item directly on a view model,
 * then checks the lists it derives from them: filtered papers, filtered results, visible ids and
 * visible tags. Nothing is loaded from the database here, so an expectation depends just on the
 * setters called before it. The constructor's three papers stay in place until a test replaces
 * them with setPapers. The last two tests skip the view model and call the free filter and path
 * functions, the first of them under several default locales.
 */
#include "LibraryFixture.h"

#include "library/LibraryFilters.h"
#include "support/DefaultLocale.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quarrylume::testing {
namespace {

// The year is optional so that a paper without a year can be told apart from one whose year is 0.
Paper paper(const QString &id, const QString &title, const QString &authors, std::optional<qint64> year,
            const QString &filepath, const QStringList &tags = {})
{
    Paper p;
    p.id = id;
    p.title = title;
    p.authors = authors;
    p.year = year;
    p.filepath = filepath;
    p.tags = tags;
    return p;
}

// A result carries a title and path of its own, which may differ from those of the paper with the
// same id; several tests rely on that difference.
SearchResult result(const QString &paperId, const QString &title, const QString &filepath)
{
    SearchResult r;
    r.paperId = paperId;
    r.title = title;
    r.filepath = filepath;
    return r;
}

// The derived lists read only the view model's own state, set here directly.
class FilteredListsTest : public LibraryFixture {
protected:
    FilteredListsTest()
    {
        // The paths are chosen so that folder and file name disagree: "nn" lies in a folder named
        // "ml", while "graphs" has "ml" inside its file name "html-graphs.pdf".
        vm->setPapers({
            paper("nn", "Neural Networks", "Ada Lovelace", 2021, "/home/u/ml/nn-survey.pdf", {"ML", "_currently_reading"}),
            paper("graphs", "Graph Theory", "Leonhard Euler", std::nullopt, "/home/u/notes/html-graphs.pdf", {"Math"}),
            paper("fields", "Quantum Fields", "Paul Dirac", 1930, "/home/u/physics/qft.pdf", {"Physics", "ML"}),
        });
    }

    // Built after the fixture's services and destroyed before them, since base members outlive
    // those of the derived class. It is ready when the constructor body runs.
    std::unique_ptr<LibraryViewModel> vm = makeViewModel();
};

TEST_F(FilteredListsTest, FieldFiltersNarrowThePaperGrid)
{
    struct Case {
        const char *query;
        QStringList ids;
    };
    // Several filters must all hold: "title:Theory" fits "graphs" and "author:Dirac" fits
    // "fields", so together they leave nothing. In the last case the free word is ignored while
    // the two filters beside it still apply.
    const Case cases[] = {
        {"neural", {"nn", "graphs", "fields"}}, // free text never narrows the grid
        {"", {"nn", "graphs", "fields"}},
        {"title:net", {"nn"}}, // any case, anywhere in the field
        {"author:EULER", {"graphs"}},
        {"year:1930", {"fields"}},
        {"year:abc", {"nn", "graphs", "fields"}}, // no year filter at all
        {"filename:ml", {"graphs"}}, // file names only, not their folders
        {"file:.PDF", {"nn", "graphs", "fields"}},
        {"title:Theory author:Dirac", {}},
        {"title:Quantum year:1930 words", {"fields"}},
    };
    for (const Case &c : cases) {
        vm->setQueryText(c.query);
        EXPECT_EQ(idsOf(vm->filteredPapers()), c.ids) << c.query;
    }
}

TEST_F(FilteredListsTest, AYearFilterDropsPapersWithoutAYear)
{
    // If a missing year were read as 0, "year:0" would return both papers.
    vm->setPapers({paper("none", "A", "", std::nullopt, "/a.pdf"), paper("y", "B", "", 0, "/b.pdf")});
    vm->setQueryText("year:0");
    EXPECT_EQ(idsOf(vm->filteredPapers()), QStringList({"y"}));
}

// The loaded papers stay the same three throughout. "elsewhere" has no paper among them, so it
// passes under All Papers and drops out once a tag is selected. What remains keeps the order of
// the results, not that of the papers.
TEST_F(FilteredListsTest, ResultsStayWithinTheSelectedListUnlessAllPapers)
{
    vm->setSearchResults({result("fields", "Quantum Fields", "/p/qft.pdf"), result("elsewhere", "Other", "/o.pdf"),
                          result("nn", "Neural Networks", "/p/nn.pdf")});
    EXPECT_EQ(idsOf(vm->filteredSearchResults()), QStringList({"fields", "elsewhere", "nn"}));
    vm->setCurrentSidebarItem(SidebarItem::tag("ML"));
    EXPECT_EQ(idsOf(vm->filteredSearchResults()), QStringList({"fields", "nn"}));
}

TEST_F(FilteredListsTest, AuthorAndYearFiltersDropResultsWhosePaperIsNotListed)
{
    // "gone" has no listed paper, so author and year cannot be looked up for it, while title and
    // file name come from the result itself.
    vm->setSearchResults({result("fields", "Quantum Fields", "/x/qft.pdf"), result("gone", "Quantum Gone", "/y/gone.pdf")});
    struct Case {
        const char *query;
        QStringList ids;
    };
    const Case cases[] = {
        {"title:quantum", {"fields", "gone"}}, // the result's own title
        {"author:dirac", {"fields"}},
        {"author:a", {"fields"}}, // no paper: its authors count as empty
        {"year:1930", {"fields"}},
        {"filename:gone", {"gone"}}, // the result's own file name
        {"filename:x", {}}, // a folder of the result's path does not count
    };
    for (const Case &c : cases) {
        vm->setQueryText(c.query);
        EXPECT_EQ(idsOf(vm->filteredSearchResults()), c.ids) << c.query;
    }
}

// Two papers share an id with different authors and years. Only the first one answers for the
// result, so "author:bob" finds nothing although the second paper would fit.
TEST_F(FilteredListsTest, LookupsUseTheFirstPaperWithAnId)
{
    vm->setPapers({paper("dup", "First", "Alice", 2000, "/a.pdf"), paper("dup", "Second", "Bob", 2001, "/b.pdf")});
    vm->setSearchResults({result("dup", "Dup", "/a.pdf")});
    vm->setQueryText("author:alice year:2000");
    EXPECT_EQ(idsOf(vm->filteredSearchResults()), QStringList({"dup"}));
    vm->setQueryText("author:bob");
    EXPECT_TRUE(vm->filteredSearchResults().isEmpty());
}

TEST_F(FilteredListsTest, VisibleIdsFollowTheResultsWhileSearching)
{
    vm->setSearchResults({result("fields", "Quantum Fields", "/p/qft.pdf"), result("nn", "Neural Networks", "/p/nn.pdf")});
    vm->setQueryText("title:quantum");
    EXPECT_EQ(vm->visiblePaperIds(), QStringList({"fields"}));
    vm->setIsSearching(true);
    // Both titles contain an "n". The papers would give "nn" before "fields", so the expected
    // order shows that the ids now come from the results.
    vm->setQueryText("title:n");
    EXPECT_EQ(vm->visiblePaperIds(), QStringList({"fields", "nn"}));
    vm->setQueryText("title:neural");
    EXPECT_EQ(vm->visiblePaperIds(), QStringList({"nn"}));
    // The tags follow the visible ids: "nn" alone is left, and its "_currently_reading" tag is
    // held back as a reserved name.
    EXPECT_EQ(vm->visibleTags(), QStringList({"ML"}));
}

// The two spellings of "café" are canonically equal and count as one tag, listed here in the
// spelling met first. "Zeta" comes before "alpha" because Z is U+005A and a is U+0061.
TEST_F(FilteredListsTest, VisibleTagsAreUniqueVisibleNamesInCodePointOrder)
{
    vm->setPapers({
        paper("a", "A", "", std::nullopt, "/a.pdf", {"alpha", "Zeta", "_hidden", u"caf\u00E9"_qs}),
        paper("b", "B", "", std::nullopt, "/b.pdf", {"Zeta", u"cafe\u0301"_qs, u"\U0001F600"_qs, u"\uFF21"_qs}),
        paper("c", "C", "", std::nullopt, "/c.pdf", {"Unseen"}),
    });
    vm->setQueryText("title:a title:");
    // "title:" is dropped, so title:a narrows to paper a only.
    EXPECT_EQ(vm->visibleTags(), QStringList({"Zeta", "alpha", u"caf\u00E9"_qs}));
    // In UTF-16, U+1F600 begins with the surrogate 0xD83D, which is below 0xFF21; comparing code
    // units would therefore swap the last two tags.
    vm->setQueryText("");
    // Code-point order puts U+FF21 before U+1F600, unlike UTF-16 order.
    EXPECT_EQ(vm->visibleTags(),
              QStringList({"Unseen", "Zeta", "alpha", u"caf\u00E9"_qs, u"\uFF21"_qs, u"\U0001F600"_qs}));
}

TEST_F(FilteredListsTest, InputsOfTheDerivedListsAnnounceChanges)
{
    // Five different inputs are changed once and give five signals in total. Setting the same
    // query again must add none.
    QSignalSpy changed(vm.get(), &LibraryViewModel::visibleListsChanged);
    vm->setQueryText("title:x");
    vm->setIsSearching(true);
    vm->setCurrentSidebarItem(SidebarItem::currentlyReading());
    vm->setSearchResults({result("nn", "N", "/n.pdf")});
    vm->sortPapers();
    EXPECT_EQ(changed.count(), 5);
    vm->setQueryText("title:x");
    EXPECT_EQ(changed.count(), 5);
}

// A filter value made only of what the collator ignores matches no paper,
// though every field holds it: the soft hyphen and the zero-width space in
// every locale, and under Thai collation, which ignores punctuation, "-", "_"
// and ".". Printable ASCII fields take the quick road, the others ICU's.
TEST(IgnorableFilterValueTest, MatchesNothingInAnyLocale)
{
    // "marks" holds the ignorable characters in its title, authors and file name, whereas "ascii"
    // holds printable ASCII only, so both ways of matching are exercised.
    const QList<Paper> papers = {
        paper("marks", u"Semi-super_vised.learning \u00ad\u200b"_qs, u"O.Brien-Smith_\u00ad"_qs, 2020,
              u"/p/semi-super_vised\u200b.pdf"_qs),
        paper("ascii", "Semi-super_vised.learning", "O.Brien-Smith_J", 2021, "/p/semi-super_vised.pdf"),
    };
    const QList<SearchResult> results = {result("marks", papers[0].title, papers[0].filepath),
                                         result("ascii", papers[1].title, papers[1].filepath)};
    struct Case {
        QString locale;
        QStringList values;
    };
    const QStringList everywhere = {u"\u00ad"_qs, u"\u200b"_qs, u"\u00ad\u200b"_qs};
    const Case cases[] = {
        {"en_US", everywhere},
        {"de_DE", everywhere},
        {"cs_CZ", everywhere},
        {"ja_JP", everywhere},
        {"th_TH", everywhere + QStringList{"-", "_", ".", "-_.", u"-\u00ad"_qs}},
    };
    for (const Case &c : cases) {
        // Has to be in place before the filters run, because the default locale decides what the
        // collator ignores.
        const DefaultLocale in(c.locale);
        for (const QString &value : c.values) {
            for (const QString &field : {QStringLiteral("title:"), QStringLiteral("author:"), QStringLiteral("filename:")}) {
                const ParsedQuery query = ParsedQuery::parse(field + value);
                SCOPED_TRACE((c.locale + " " + field + value).toStdString());
                // Shows that the value survived parsing as a filter. A dropped one, such as a bare
                // "title:", would let all papers through instead of none.
                ASSERT_TRUE(query.hasFilters());
                EXPECT_TRUE(filterPapers(papers, query).isEmpty());
                EXPECT_TRUE(filterSearchResults(results, papers, query, false).isEmpty());
            }
        }
    }
    // Where punctuation counts, it is found as before.
    const DefaultLocale english(QStringLiteral("en_US"));
    EXPECT_EQ(filterPapers(papers, ParsedQuery::parse("title:-")).size(), 2);
    // The soft hyphen is ignored but the "-" beside it counts, so even the ASCII title, which has
    // no soft hyphen, matches.
    EXPECT_EQ(filterPapers(papers, ParsedQuery::parse(u"title:-\u00ad"_qs)).size(), 2);
}

// A trailing slash does not produce an empty name: "/a/b/" gives "b". The root stays "/", and an
// empty path stays empty.
TEST(LastPathComponentTest, IsTheFileNameOfAPath)
{
    EXPECT_EQ(lastPathComponent("/a/b/c.pdf"), "c.pdf");
    EXPECT_EQ(lastPathComponent("/a/b/"), "b");
    EXPECT_EQ(lastPathComponent("c.pdf"), "c.pdf");
    EXPECT_EQ(lastPathComponent("/"), "/");
    EXPECT_EQ(lastPathComponent(""), "");
}

} // namespace
} // namespace quarrylume::testing
