// A file replaced between the renderer's open and the GUI thread's: the window shows one
// book, the one the GUI thread read.

#include "ReaderWindowFixture.h"
#include "reader/PDFKitView.h"
#include "reader/PDFReaderPane.h"
#include "reader/PDFViewerController.h"
#include "reader/PDFViewerWindow.h"
#include "reader/PdfPageRenderer.h"
#include "reader/PdfView.h"
#include "reader/ReaderPlaceholder.h"

#include <QFile>
#include <QFuture>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>

using namespace quarrylume;
using namespace quarrylume::testing;

namespace {

class ReplacedFileTest : public ReaderWindowFixture {
protected:
    ~ReplacedFileTest() override
    {
        delete window;
        PDFKitView::openingPool().waitForDone();
    }

    // Opens a window on the fixture's file (12 pages, 2 outline items) and replaces the file
    // with `replacement` once the renderer has shown the old one's pages, before the GUI
    // thread's copy is opened (its pool is held until then); returns at the load's end.
    void openReplacingTheFileBetweenTheTwoOpens(const PDFOpenRequest &opened, const PdfFixture &replacement)
    {
        QThreadPool &opening = PDFKitView::openingPool();
        const int threads = opening.maxThreadCount();
        QSemaphore held;
        for (int i = 0; i < threads; ++i)
            opening.start([&held] { held.acquire(); });
        const auto release = qScopeGuard([&] {
            held.release(threads);
            opening.waitForDone(); // before the semaphore goes
        });

        window = new PDFViewerWindow(opened, services());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(1000, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view().renderer() && view().pageSizes().size() == PAGE_COUNT; }, 10000));
        ASSERT_FALSE(view().document());

        replaceFile(replacement);
        held.release(threads);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->pane()->documentHost()->hasFinishedLoading(); }, 10000));
        QCoreApplication::processEvents();
    }

    // Written anew and moved over the old name, as a rebuild does.
    void replaceFile(const PdfFixture &replacement)
    {
        const QString next = folder.scratch() + QStringLiteral("/rebuilt.pdf");
        replacement.writeTo(next);
        ASSERT_TRUE(QFile::remove(pdfPath));
        ASSERT_TRUE(QFile::rename(next, pdfPath));
    }

    PDFViewerController &controller() const { return window->controller(); }
    PdfView &view() const { return *controller().pdfView(); }

    PDFViewerWindow *window = nullptr;
};

} // namespace

TEST_F(ReplacedFileTest, ALongerFileWithoutOutlineShowsItsOwnPagesAndNoOutline)
{
    PdfFixture longer;
    for (int i = 1; i <= 20; ++i)
        longer.pages.append(FixturePage{QStringLiteral("rebuilt page %1").arg(i)});
    openReplacingTheFileBetweenTheTwoOpens(request(), longer);

    ASSERT_TRUE(view().document());
    EXPECT_EQ(view().document()->pageCount(), 20);
    EXPECT_EQ(controller().pageCount(), 20);
    EXPECT_EQ(view().pageSizes().size(), 20);
    EXPECT_TRUE(controller().outline().isEmpty());
    const ReaderPlaceholder *placeholder = window->pane()->visiblePlaceholder(PDFReaderPane::OutlineTab);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->title(), QStringLiteral("No Outline"));
    // Drawn by a renderer of the new file: its last page exists to be drawn.
    view().goToPage(19);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().hasRenderedPage(19); }, 10000));
}

TEST_F(ReplacedFileTest, ALandscapeFileOfTheSameLengthShowsItsSizesAndThePassageOnTheSheet)
{
    constexpr double WIDTH = 1100;
    // A long line reaches past the old pages' width of 612 points.
    const QString passage = QStringLiteral("the passage at the far end of the line");
    PdfFixture landscape;
    for (int i = 1; i <= PAGE_COUNT; ++i) {
        FixturePage page{QStringLiteral("Landscape page %1 with a line long enough to run well past the width of a "
                                        "portrait page, ending in %2")
                             .arg(i)
                             .arg(passage)};
        page.width = WIDTH;
        landscape.pages.append(page);
    }
    openReplacingTheFileBetweenTheTwoOpens(request(3, PAPER_ID, std::nullopt, passage), landscape);

    ASSERT_TRUE(view().document());
    EXPECT_EQ(view().pageSizes(), QList<QSizeF>(PAGE_COUNT, QSizeF(WIDTH, FixtureLayout::PAGE_HEIGHT)));
    EXPECT_TRUE(controller().outline().isEmpty());
    ASSERT_TRUE(view().currentSelection());
    EXPECT_EQ(view().currentSelection()->string(), passage);
    const QRectF bounds = view().currentSelection()->boundsForPage(2);
    EXPECT_GT(bounds.right(), 612);
    EXPECT_TRUE(QRectF(QPointF(0, 0), view().pageSize(2)).contains(bounds)) << "the highlight lies on the sheet";
    // The highlight on screen lies inside the page's rectangle.
    const QRectF page = view().pageRectInViewport(2);
    const double scale = view().scaleFactor();
    const QRectF onScreen(page.topLeft() + bounds.topLeft() * scale, bounds.size() * scale);
    EXPECT_TRUE(page.contains(onScreen));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().hasRenderedPage(2); }, 10000));
}

TEST_F(ReplacedFileTest, ARendererBoundToAFileDrawsNothingOfTheFileThatReplacedIt)
{
    const auto first = pdf::Document::open(pdfPath);
    ASSERT_TRUE(first && first->fileIdentity());
    PdfFixture other;
    other.pages.append(FixturePage{QStringLiteral("another book")});
    replaceFile(other);

    ::testing::internal::CaptureStdout();
    PdfPageRenderer renderer(pdfPath, first->fileIdentity());
    const QFuture<void> reading = renderer.readLayout();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading.isFinished(); }, 10000));
    EXPECT_FALSE(renderer.takeLayout());
    std::optional<QImage> drawn;
    QObject::connect(&renderer, &PdfPageRenderer::rendered,
                     [&drawn](int, quint64, const QImage &image, QSize) { drawn = image; });
    renderer.render({PdfPageRenderer::Job{0, QSize(60, 80), 0}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.has_value(); }, 10000));
    EXPECT_TRUE(drawn->isNull());
    const QString out = QString::fromStdString(::testing::internal::GetCapturedStdout());
    EXPECT_TRUE(out.contains(pdfPath + QStringLiteral(" is no longer the file the reader opened"))) << out.toStdString();
}
