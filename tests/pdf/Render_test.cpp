/*
 * Checks the images Document draws of its pages: their size when fitted into a given area, the
 * choice between art box and crop box, and the empty results for unusable requests. A page can be
 * drawn directly by index or first prepared and then drawn from the prepared object, and both ways
 * must give identical images. A prepared page can be drawn only by the document that made it.
 */
#include "PdfTestFiles.h"

#include "model/Error.h"

#include <QColor>

using namespace quarrylume;
using namespace quarrylume::testing;
using pdf::PageBox;

namespace {

// Each comparison adds 1 or 0, so this counts the pixels whose grey value is in the darker half,
// below 128.
int darkPixels(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

} // namespace

TEST(Render, CoverIsFittedOnWhite)
{
    TempDataFolder folder;
    PdfFixture fixture;
    fixture.pages = {{"Cover Title In Large Words\n" + wordsText(60)}};
    const auto document = openFixture(folder, fixture);
    ASSERT_NE(document, nullptr);

    // The smaller scale wins: 300/612 is less than 400/792, so the width is filled and the height
    // becomes 792 * 300/612 = 388.2, or 388 pixels.
    const QImage cover = document->renderPage(0, QSize(300, 400));
    // 612 x 792 points fitted into 300 x 400 keeps the page's proportions.
    EXPECT_EQ(cover.size(), QSize(300, 388));
    EXPECT_EQ(QColor(cover.pixel(0, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(cover.pixel(299, 387)), QColor(Qt::white));
    const int dark = darkPixels(cover);
    EXPECT_GT(dark, 0);                          // the text is drawn
    EXPECT_LT(dark, cover.width() * cover.height() / 4); // on a white page, not a black one
}

TEST(Render, ArtBoxIsRenderedWhenThePageHasOne)
{
    TempDataFolder folder;
    PdfFixture fixture;
    // The first page's art box of 300 x 200 already fits the area at scale 1; the second page has
    // none.
    fixture.pages = {{"text", QRectF(100, 100, 300, 200)}, {"text"}};
    const auto document = openFixture(folder, fixture);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->renderPage(0, QSize(300, 400)).size(), QSize(300, 200));
    EXPECT_EQ(document->renderPage(0, QSize(300, 400), PageBox::Crop).size(), QSize(300, 388));
    EXPECT_EQ(document->renderPage(1, QSize(300, 400)).size(), QSize(300, 388)); // none: the crop box
    // Here the height is the limit: 612 * 100/792 = 77.3, so the image is 77 pixels wide.
    EXPECT_EQ(document->renderPage(1, QSize(100, 100)).size(), QSize(77, 100));
}

TEST(Render, MissingPageOrEmptySizeGivesNoImage)
{
    TempDataFolder folder;
    PdfFixture fixture;
    fixture.pages = {{"text"}};
    const auto document = openFixture(folder, fixture);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->renderPage(1, QSize(300, 400)).isNull());
    EXPECT_TRUE(document->renderPage(-1, QSize(300, 400)).isNull());
    EXPECT_TRUE(document->renderPage(0, QSize(0, 400)).isNull());
}

TEST(Render, APreparedPageDrawsAsTheDirectRenderingAtAnySize)
{
    TempDataFolder folder;
    PdfFixture fixture;
    fixture.pages = {{"Prepared Words\n" + wordsText(80), QRectF(100, 100, 300, 200)}, {"Second page\n" + wordsText(40)}};
    const auto document = openFixture(folder, fixture);
    ASSERT_NE(document, nullptr);
    const struct {
        int page;
        PageBox box;
        QSize fitInto;
    } cases[] = {
        {0, PageBox::Art, QSize(300, 400)},
        {0, PageBox::Crop, QSize(300, 400)},
        {0, PageBox::Crop, QSize(839, 1086)},
        {1, PageBox::Crop, QSize(77, 100)},
        {1, PageBox::Art, QSize(1200, 1200)},
    };
    for (const auto &c : cases) {
        const auto prepared = document->preparePage(c.page, c.box);
        ASSERT_NE(prepared, nullptr);
        EXPECT_EQ(prepared->pageIndex(), c.page);
        const QImage direct = document->renderPage(c.page, c.fitInto, c.box);
        // One prepared page serves several sizes.
        for (int round = 0; round < 2; ++round) {
            // Drawing twice shows that the prepared page is not used up by the first drawing.
            const QImage drawn = document->renderPage(*prepared, c.fitInto);
            EXPECT_EQ(drawn, direct) << c.page << " " << c.fitInto.width() << "x" << c.fitInto.height();
        }
        EXPECT_TRUE(document->renderPage(*prepared, QSize(0, 10)).isNull());
    }
    EXPECT_EQ(document->preparePage(2), nullptr);
    EXPECT_EQ(document->preparePage(-1), nullptr);

    // The other file name keeps this from overwriting the file that document was opened from.
    const auto other = pdf::Document::open(writeFixture(folder, fixture, QStringLiteral("other.pdf")));
    ASSERT_NE(other, nullptr);
    try {
        // The page is refused although both files come from the same fixture: what counts is the
        // Document object, not the content.
        other->renderPage(*document->preparePage(0), QSize(100, 100));
        ADD_FAILURE() << "no error";
    } catch (const Error &error) {
        EXPECT_EQ(error.code(), pdf::WRONG_DOCUMENT);
    }
}
