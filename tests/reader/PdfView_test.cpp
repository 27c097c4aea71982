#include "reader/PdfView.h"

#include "reader/DocumentLayout.h"
#include "reader/PdfPageRenderer.h"
#include "reader/PdfThumbnailView.h"

#include "LongMixedBook.h"
#include "ReaderTestSupport.h"
#include "reader/PassageLocator.h"
#include "support/PdfFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace quarrylume;
using quarrylume::testing::FixtureLayout;
using quarrylume::testing::FixturePage;
using quarrylume::testing::LongMixedBook;
using quarrylume::testing::PdfFixture;

namespace {

class PdfViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdfFixture fixture;
        for (int i = 0; i < 6; ++i)
            fixture.pages.append(FixturePage{QStringLiteral("Page %1 first line\nsecond line of page %1").arg(i + 1)});
        path = dir.path() + QStringLiteral("/six.pdf");
        fixture.writeTo(path);
        document = pdf::Document::open(path);
        ASSERT_TRUE(document);
        view.resize(500, 400);
        view.setPageBreakMargins(QMarginsF(16, 8, 16, 8));
        view.setAutoScales(true);
        view.show();
        view.setDocument(document);
        QCoreApplication::processEvents(); // the scroll bar comes into view
    }

    // The viewport position of a page-space point.
    QPoint at(int page, QPointF point) const
    {
        const QRectF rect = view.pageRectInViewport(page);
        return (rect.topLeft() + point * view.scaleFactor()).toPoint();
    }

    // Mouse drag in the viewport from one page point to another.
    void drag(int fromPage, QPointF from, int toPage, QPointF to)
    {
        QWidget *viewport = view.viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, at(fromPage, from));
        QTest::mouseMove(viewport, at(toPage, to));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(toPage, to));
    }

    QTemporaryDir dir;
    QString path;
    std::shared_ptr<pdf::Document> document;
    PdfView view;
};

// Just left of the first character of a fixture line / right of the last one.
QPointF lineStart(int line)
{
    return {FixtureLayout::MARGIN - 2, FixtureLayout::baselineFromTop(line) - 4};
}
QPointF lineEnd(int line)
{
    return {FixtureLayout::PAGE_WIDTH - 20, FixtureLayout::baselineFromTop(line) - 4};
}

} // namespace

TEST_F(PdfViewTest, FitsTheWidthAndFollowsResizes)
{
    const double first = view.scaleFactor();
    EXPECT_LT(first, 1.0);
    const QRectF page = view.pageRectInViewport(0);
    EXPECT_NEAR(page.left(), 16 * first, 1.5);
    EXPECT_NEAR(page.top(), 8 * first, 1.5);

    QSignalSpy scaled(&view, &PdfView::scaleChanged);
    view.resize(800, 400);
    EXPECT_GT(view.scaleFactor(), first);
    EXPECT_EQ(scaled.count(), 1);

    view.zoomIn();
    EXPECT_FALSE(view.autoScales());
    const double zoomed = view.scaleFactor();
    view.resize(500, 400);
    EXPECT_DOUBLE_EQ(view.scaleFactor(), zoomed) << "a zoomed view keeps its scale";
}

TEST_F(PdfViewTest, ZoomStepsAreClamped)
{
    view.setScaleFactor(1.0);
    view.zoomIn();
    EXPECT_DOUBLE_EQ(view.scaleFactor(), PdfView::ZOOM_STEP);
    view.zoomOut();
    view.zoomOut();
    EXPECT_DOUBLE_EQ(view.scaleFactor(), 1.0 / PdfView::ZOOM_STEP);
    for (int i = 0; i < 40; ++i)
        view.zoomIn();
    EXPECT_DOUBLE_EQ(view.scaleFactor(), PdfView::MAXIMUM_SCALE);
    for (int i = 0; i < 80; ++i)
        view.zoomOut();
    EXPECT_DOUBLE_EQ(view.scaleFactor(), PdfView::MINIMUM_SCALE);
}

TEST_F(PdfViewTest, ZoomKeepsThePageInView)
{
    view.goToPage(3);
    view.zoomIn();
    view.zoomIn();
    EXPECT_EQ(view.currentPageIndex(), 3);
    view.zoomOut();
    EXPECT_EQ(view.currentPageIndex(), 3);
}

TEST_F(PdfViewTest, TracksTheCurrentPageWhileScrolling)
{
    EXPECT_EQ(view.currentPageIndex(), 0);
    QSignalSpy changed(&view, &PdfView::pageChanged);
    const QRectF third = view.pageRectInViewport(2);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + static_cast<int>(third.top()) + 10);
    EXPECT_EQ(view.currentPageIndex(), 2);
    EXPECT_EQ(changed.count(), 1);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    EXPECT_EQ(view.currentPageIndex(), 5);
}

TEST_F(PdfViewTest, GoToPageOutOfRangeDoesNothing)
{
    QSignalSpy changed(&view, &PdfView::pageChanged);
    for (int page : {-1, 6, 1000})
        view.goToPage(page);
    EXPECT_EQ(view.currentPageIndex(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(view.canGoBack());

    view.goToPage(5); // the last page, whose top the end of the column keeps from the top
    EXPECT_EQ(view.currentPageIndex(), 5);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PdfViewTest, BackAndForwardRetraceJumps)
{
    view.goToPage(2);
    view.goToDestination(pdf::Destination{4, QPointF(72, 300)});
    EXPECT_EQ(view.currentPageIndex(), 4);
    EXPECT_NEAR(view.currentLocation().point.y(), 300, 1.5);
    ASSERT_TRUE(view.canGoBack());
    EXPECT_FALSE(view.canGoForward());

    view.goBack();
    EXPECT_EQ(view.currentPageIndex(), 2);
    view.goBack();
    EXPECT_EQ(view.currentPageIndex(), 0);
    EXPECT_FALSE(view.canGoBack());
    ASSERT_TRUE(view.canGoForward());
    view.goForward();
    EXPECT_EQ(view.currentPageIndex(), 2);

    view.goToPage(1); // a new jump drops what lay ahead
    EXPECT_FALSE(view.canGoForward());
    view.goBack();
    EXPECT_EQ(view.currentPageIndex(), 2);
}

TEST_F(PdfViewTest, MouseDragSelectsTextAndCtrlCCopiesIt)
{
    QSignalSpy changed(&view, &PdfView::selectionChanged);
    drag(0, lineStart(0), 0, lineEnd(0));
    ASSERT_TRUE(view.currentSelection());
    EXPECT_EQ(view.currentSelection()->string(), QStringLiteral("Page 1 first line"));
    EXPECT_GE(changed.count(), 1);

    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Page 1 first line"));

    // Part of a word, from the middle of "first" to the middle of "line" of the next line.
    const auto text = document->structuredText(0);
    const QRectF r = text->boxAt(text->text().indexOf(QStringLiteral("rst")));
    const QRectF n = text->boxAt(text->text().indexOf(QStringLiteral("ne of")));
    drag(0, r.center() - QPointF(r.width() / 4, 0), 0, n.center() - QPointF(n.width() / 4, 0));
    ASSERT_TRUE(view.currentSelection());
    EXPECT_EQ(view.currentSelection()->string(), QStringLiteral("rst line\nsecond li"));

    // A click without a drag clears it.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at(0, QPointF(300, 700)));
    EXPECT_FALSE(view.currentSelection());
}

TEST_F(PdfViewTest, DragAcrossPagesSelectsOnBoth)
{
    view.setScaleFactor(0.3); // several pages in view
    drag(0, lineStart(1), 1, lineEnd(0));
    ASSERT_TRUE(view.currentSelection());
    EXPECT_EQ(view.currentSelection()->pages(), (QList<int>{0, 1}));
    EXPECT_EQ(view.currentSelection()->string(), QStringLiteral("second line of page 1\nPage 2 first line"));
}

TEST_F(PdfViewTest, GoToSelectionBringsItsFirstRectangleIntoView)
{
    const auto selection = document->selectionForRange(4, 0, 4);
    ASSERT_TRUE(selection);
    view.goToSelection(*selection);
    EXPECT_EQ(view.currentPageIndex(), 4);
    const QRectF box = selection->rectsForPage(4).first();
    const QRectF page = view.pageRectInViewport(4);
    const QPointF top = page.topLeft() + box.topLeft() * view.scaleFactor();
    EXPECT_TRUE(view.viewport()->rect().contains(top.toPoint()));
    EXPECT_TRUE(view.canGoBack());
}

TEST_F(PdfViewTest, RendersTheVisiblePagesOffTheGuiThread)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasRenderedPage(0); }, 10000));
    EXPECT_FALSE(view.hasRenderedPage(5)) << "a page far out of view is not rendered";
    view.zoomIn();
    EXPECT_FALSE(view.hasRenderedPage(0)) << "a new scale needs a new image";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasRenderedPage(0); }, 10000));

    const QImage shot = view.viewport()->grab().toImage();
    const QRectF page = view.pageRectInViewport(0);
    // Dark text pixels inside the first line's area.
    bool inked = false;
    for (int x = static_cast<int>(page.left() + 72 * view.scaleFactor()); x < page.left() + 150 * view.scaleFactor(); ++x)
        for (int y = static_cast<int>(page.top() + 62 * view.scaleFactor()); y < page.top() + 74 * view.scaleFactor(); ++y)
            inked = inked || qGray(shot.pixel(x, y)) < 100;
    EXPECT_TRUE(inked);
}

TEST_F(PdfViewTest, ClearingTheDocumentEmptiesTheView)
{
    view.goToPage(2);
    drag(2, lineStart(0), 2, lineEnd(0));
    QSignalSpy documentChanged(&view, &PdfView::documentChanged);
    QSignalSpy selectionChanged(&view, &PdfView::selectionChanged);
    view.setDocument(nullptr);
    EXPECT_EQ(documentChanged.count(), 1);
    EXPECT_EQ(selectionChanged.count(), 1);
    EXPECT_FALSE(view.currentPageIndex());
    EXPECT_FALSE(view.currentSelection());
    EXPECT_FALSE(view.canGoBack());
    view.goToPage(0); // nothing to go to
    EXPECT_FALSE(view.currentPageIndex());
}

// The page sizes a worker reads from its own document are what the view would read itself;
// a list that does not fit the document is read again.
TEST_F(PdfViewTest, TakesPageSizesReadOnAnotherThread)
{
    const QList<QSizeF> own = view.pageSizes();
    ASSERT_EQ(own.size(), 6);
    DocumentLayout layout;
    std::thread worker([&] { layout = DocumentLayout::read(*pdf::Document::open(path)); });
    worker.join();
    EXPECT_EQ(layout.pageSizes, own);

    QSignalSpy changed(&view, &PdfView::documentChanged);
    QList<QSizeF> halved = layout.pageSizes;
    for (QSizeF &size : halved)
        size /= 2;
    view.setDocument(document, halved);
    EXPECT_EQ(view.pageSizes(), halved);
    EXPECT_EQ(changed.count(), 1);

    view.setDocument(document, halved.mid(0, 2));
    EXPECT_EQ(view.pageSizes(), own);
    EXPECT_EQ(changed.count(), 2);
}

// Sizes that replace estimates while the document is shown keep the page in view where it was.
TEST_F(PdfViewTest, CorrectedPageSizesKeepThePlaceShown)
{
    view.goToPage(4);
    const double offset = view.pageRectInViewport(4).top();
    QSignalSpy pageChanged(&view, &PdfView::pageChanged);
    QSignalSpy sizesChanged(&view, &PdfView::pageSizesChanged);

    const QList<QSizeF> taller(3, QSizeF(612, 1400));
    view.correctPageSizes(1, taller);
    EXPECT_EQ(view.pageSizes().mid(1, 3), taller);
    EXPECT_EQ(view.currentPageIndex(), 4);
    EXPECT_NEAR(view.pageRectInViewport(4).top(), offset, 1.0);
    EXPECT_EQ(pageChanged.count(), 0);
    EXPECT_EQ(sizesChanged.count(), 1);
    EXPECT_TRUE(view.canGoBack()); // the history is kept

    view.correctPageSizes(1, taller); // the same sizes: nothing to do
    view.correctPageSizes(5, taller); // beyond the last page: ignored
    EXPECT_EQ(sizesChanged.count(), 1);
    EXPECT_EQ(view.pageSizes().size(), 6);
}

TEST_F(PdfViewTest, ThumbnailsOfCorrectedPagesTakeTheirNewShape)
{
    PdfThumbnailView thumbnails;
    thumbnails.resize(200, 900);
    thumbnails.setPdfView(&view);
    thumbnails.show();
    ASSERT_TRUE(thumbnails.hasOpenedDocument());
    // The thumbnails of the old shape are on their way.
    const QList<QSizeF> taller(2, QSizeF(612, 1400));
    view.correctPageSizes(0, taller);
    for (int page : {0, 1}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails.hasThumbnail(page); }, 10000)) << page;
        // Drawn into the corrected row's box: 612 x 1400 points fit 120 x 160 at 70 wide (the
        // old shape's box was 120 wide).
        const QImage image = thumbnails.model()->index(page, 0).data(Qt::DecorationRole).value<QImage>();
        EXPECT_LE(image.width(), qRound(70 * thumbnails.devicePixelRatioF())) << page;
    }
}

// Pages shown ahead of their document are drawn by the renderer alone; the document then takes
// them over with what was rendered, and the current page is announced with it.
TEST_F(PdfViewTest, PagesShownAheadRenderBeforeTheDocumentAndAreKept)
{
    PdfView ahead;
    ahead.resize(500, 400);
    ahead.setAutoScales(true);
    ahead.show();
    const QList<QSizeF> sizes = view.pageSizes();
    auto renderer = std::make_unique<PdfPageRenderer>(path);
    const PdfPageRenderer *shownBy = renderer.get();
    ahead.showPagesAhead(sizes, std::move(renderer));
    EXPECT_FALSE(ahead.document());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ahead.hasRenderedPage(0); }, 10000));

    QSignalSpy pageChanged(&ahead, &PdfView::pageChanged);
    QSignalSpy documentChanged(&ahead, &PdfView::documentChanged);
    ahead.setDocument(document, sizes);
    EXPECT_EQ(ahead.renderer(), shownBy);
    EXPECT_TRUE(ahead.hasRenderedPage(0)) << "nothing is rendered again";
    EXPECT_EQ(ahead.currentPageIndex(), 0);
    EXPECT_EQ(pageChanged.count(), 1);
    EXPECT_EQ(documentChanged.count(), 1);

    // Another file's document makes pages of its own.
    PdfFixture other;
    other.pages.append(FixturePage{QStringLiteral("another file")});
    const QString otherPath = dir.path() + QStringLiteral("/other.pdf");
    other.writeTo(otherPath);
    ahead.setDocument(pdf::Document::open(otherPath));
    EXPECT_NE(ahead.renderer(), shownBy);
    EXPECT_EQ(ahead.pageSizes().size(), 1);
}

// Asking again for a page that is being rendered, or rendered and on its way, renders it once.
TEST_F(PdfViewTest, APageAskedForAgainWhileUnderWayIsRenderedOnce)
{
    PdfPageRenderer renderer(path);
    QList<int> rendered;
    QObject::connect(&renderer, &PdfPageRenderer::rendered,
                     [&](int pageIndex, quint64, const QImage &) { rendered.append(pageIndex); });
    const QList<PdfPageRenderer::Job> jobs{{0, QSize(600, 800), 1}, {1, QSize(600, 800), 1}};
    renderer.render(jobs);
    std::this_thread::sleep_for(std::chrono::milliseconds(2)); // lets the first page start
    renderer.render(jobs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rendered.contains(1); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(rendered.count(0), 1);
    EXPECT_EQ(rendered.count(1), 1);
}

// A passage late in a long book of mixed pages, jumped to while the pages have the first
// page's size, then the sizes in runs as the renderer reads them: the passage stays where it
// is on screen and its page stays current, without a single page change on the way.
TEST_F(PdfViewTest, CorrectionRunsKeepAPassageLateInALongBookWhereItIs)
{
    const QString longPath = dir.path() + QStringLiteral("/long.pdf");
    LongMixedBook::writeTo(longPath);
    const std::shared_ptr<pdf::Document> book = pdf::Document::open(longPath);
    ASSERT_TRUE(book);
    const QList<QSizeF> sizes = DocumentLayout::readPageSizes(*book);
    const int count = int(sizes.size());
    const int target = count - 10;
    ASSERT_EQ(sizes[target], sizes.first().transposed());

    view.setDocument(book, QList<QSizeF>(count, sizes.first()));
    const std::optional<pdf::Selection> passage = passage::locatePassage(LongMixedBook::passageOn(target), *book, target);
    ASSERT_TRUE(passage);
    view.setCurrentSelection(*passage);
    view.goToSelection(*passage);
    ASSERT_EQ(view.currentPageIndex(), target);
    const auto passageOnScreen = [&] {
        return view.pageRectInViewport(target).top() + passage->rectsForPage(target).first().top() * view.scaleFactor();
    };
    const double shownAt = passageOnScreen();
    const double scaleBefore = view.scaleFactor();
    QSignalSpy pageChanged(&view, &PdfView::pageChanged);

    for (int first = 0; first < count; first += PdfPageRenderer::LAYOUT_RUN_PAGES) {
        view.correctPageSizes(first, sizes.mid(first, PdfPageRenderer::LAYOUT_RUN_PAGES));
        ASSERT_EQ(view.currentPageIndex(), target) << "after the run from " << first;
        ASSERT_NEAR(passageOnScreen(), shownAt, 1.0) << "after the run from " << first;
    }
    EXPECT_EQ(view.pageSizes(), sizes);
    EXPECT_LT(view.scaleFactor(), scaleBefore) << "the landscape pages widen the column";
    EXPECT_EQ(pageChanged.count(), 0);
    EXPECT_EQ(view.currentSelection()->string(), LongMixedBook::passageOn(target));
}
