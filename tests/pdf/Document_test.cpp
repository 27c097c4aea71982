/*
 * Opens small PDFs written to a temporary folder and compares text, sizes, attributes and boxes
 * with what was put in. Most come from a PdfFixture; raw bytes are used where a file has to be
 * damaged or its page tree spelled out. Two kinds of failure are kept apart: an unreadable file or
 * a page index out of range gives an empty result, while a broken page or use from the wrong
 * thread throws an Error of domain "PDF". The thread tests cover who may use, take over and
 * destroy a document. The folder is declared before the documents, so they are closed before it
 * goes.
 */
#include "PdfTestFiles.h"

#include "model/Error.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <thread>

using namespace quarrylume;
using namespace quarrylume::testing;
using pdf::Document;

namespace {

// The code of the PDF error that `use` throws on a thread of its own; none when it throws none.
std::optional<qint64> pdfErrorOnAnotherThread(const std::function<void()> &use)
{
    std::optional<qint64> code;
    // The exception is caught inside the thread because one that left its function would end the
    // process. The join makes the write to `code` visible to the caller and keeps the captured
    // references alive for as long as the thread runs.
    std::thread([&] {
        try {
            use();
        } catch (const Error &error) {
            // An Error of another domain is swallowed and reads as none, so a comparison with
            // WRONG_THREAD fails for it as well.
            if (error.domain() == "PDF")
                code = error.code();
        }
    }).join();
    return code;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT leaves this helper but not the calling test, which goes on without the file.
    // The QFile closes at the end of the function, so the bytes are written out before a document
    // opens the path.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(Document, FilesThatAreNotReadablePdfsGiveNone)
{
    TempDataFolder folder;
    const QString textFile = folder.scratch() + "/notes.pdf";
    // The name ends in .pdf, so it has to be the content that is turned down.
    writeBytes(textFile, "These are plain notes, not a PDF.\nSecond line.\n");
    const QString emptyFile = folder.scratch() + "/empty.pdf";
    writeBytes(emptyFile, "");
    PdfFixture locked;
    locked.title = "Locked";
    locked.pages = {{"secret text"}};
    // Opening needs a password because the user password is not empty; compare the next test,
    // where it is empty and the file opens.
    locked.encryption = FixtureEncryption{"user-secret", "owner-secret"};
    const QString lockedFile = writeFixture(folder, locked, "locked.pdf");

    // The last two paths are a file that does not exist and a directory; both give null like the
    // others, without an exception.
    for (const QString &path : {textFile, emptyFile, lockedFile, folder.scratch() + "/missing.pdf", folder.scratch()})
        EXPECT_EQ(Document::open(path), nullptr) << path.toStdString();
}

TEST(Document, EncryptedWithEmptyUserPasswordOpensNormally)
{
    TempDataFolder folder;
    PdfFixture fixture;
    fixture.title = "Protected Title";
    fixture.author = "Ann Owner";
    fixture.pages = {{"readable text\nsecond line"}};
    // An empty user password lets a reader in without asking. The owner password is not needed for
    // reading, and text and attributes must come out decrypted.
    fixture.encryption = FixtureEncryption{"", "owner-only"};
    const auto document = openFixture(folder, fixture);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->titleAttribute(), "Protected Title");
    EXPECT_EQ(document->authorAttribute(), "Ann Owner");
    EXPECT_EQ(document->pageText(0), "readable text\nsecond line");
}

TEST(Document, TitleAndAuthorAttributes)
{
    struct Case {
        std::optional<QString> title, author;
    };
    // An attribute that is present but empty stays apart from one that is absent: "" comes back as
    // an empty string, a missing entry as nullopt. The Greek capital omega is not in
    // PDFDocEncoding, so that title needs a Unicode text string in the file.
    const QList<Case> cases = {
        {"A Study of Things", "Ann Lee, Bo Chen"},
        {"", std::nullopt},
        {std::nullopt, ""},
        {std::nullopt, std::nullopt},
        {QString::fromUtf8("Über Ωmega"), QString::fromUtf8("Zoë Ångström")},
    };
    for (const Case &c : cases) {
        TempDataFolder folder;
        PdfFixture fixture;
        fixture.title = c.title;
        fixture.author = c.author;
        fixture.pages = {{"text"}};
        const auto document = openFixture(folder, fixture);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->titleAttribute(), c.title);
        EXPECT_EQ(document->authorAttribute(), c.author);
    }
}

TEST(Document, TwoPagesOfText)
{
    TempDataFolder folder;
    PdfFixture fixture;
    fixture.pages = {{"First page line one\nline two of page one"}, {wordsText(30)}, {""}};
    const auto document = openFixture(folder, fixture);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->pageCount(), 3);
    EXPECT_EQ(document->pageText(0), "First page line one\nline two of page one");
    EXPECT_EQ(document->pageText(1), wordsText(30));
    // No text is reported as nullopt, not as an empty string, so this result alone does not tell
    // an empty page from an index out of range, as the next two lines show.
    EXPECT_EQ(document->pageText(2), std::nullopt); // a page without text
    EXPECT_EQ(document->pageText(3), std::nullopt);
    EXPECT_EQ(document->pageText(-1), std::nullopt);
    // In points, 72 to the inch: 8.5 by 11 inches.
    EXPECT_EQ(document->pageSize(0), QSizeF(612, 792));
    EXPECT_FALSE(document->pageSize(3).isValid());
}

TEST(Document, ZeroPageDocument)
{
    TempDataFolder folder;
    PdfFixture fixture;
    fixture.title = "Empty";
    const auto document = openFixture(folder, fixture);
    // Having no pages is not a reason to refuse a file. Page 0 is then already out of range, and
    // each call answers with its own form of nothing: nullopt, null pointer, null image or empty
    // list.
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->pageCount(), 0);
    EXPECT_EQ(document->titleAttribute(), "Empty");
    EXPECT_EQ(document->pageText(0), std::nullopt);
    EXPECT_EQ(document->structuredText(0), nullptr);
    EXPECT_TRUE(document->renderPage(0, QSize(300, 400)).isNull());
    EXPECT_TRUE(document->outline().isEmpty());
    EXPECT_EQ(document->selectionForRange(0, 0, 1), std::nullopt);
}

TEST(Document, LigatureIsExpanded)
{
    TempDataFolder folder;
    PdfFixture fixture;
    // The ligature is one character in the page and two in the result, so the text grows from 15
    // characters to 16. An index into the drawn string is therefore no index into pageText.
    fixture.pages = {{QString::fromUtf8("the \uFB01rst result")}};
    const auto document = openFixture(folder, fixture);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->pageText(0), "the first result");
}

TEST(Document, TextOfManyScriptsComesOutAsWritten)
{
    // Besides the scripts, the last two lines check that a hyphen at a line end is kept and the
    // lines are not joined into one word.
    const QStringList lines = {
        QString::fromUtf8("café naïve Ærø"),
        QString::fromUtf8("مرحبا بالعالم"),
        QString::fromUtf8("\U0001D400\U0001D401 math"),
        "hyphen-",
        "Ated words",
    };
    // Right-to-left text drawn as writers place it: in visual order.
    QStringList drawn = lines;
    // Reversing by QChar is enough for this line, whose letters each take one UTF-16 unit and
    // carry no marks; it would tear the surrogate pairs of the line after it. `lines` keeps the
    // reading order and serves as the expected text.
    std::reverse(drawn[1].begin(), drawn[1].end());
    TempDataFolder folder;
    PdfFixture fixture;
    fixture.pages = {{drawn.join(u'\n')}};
    const auto document = openFixture(folder, fixture);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->pageText(0), lines.join(u'\n'));
}

TEST(Document, StructuredTextIsThePageTextWithBoxesAndIsKept)
{
    TempDataFolder folder;
    PdfFixture fixture;
    fixture.pages = {{"alpha beta\ngamma"}};
    const auto document = openFixture(folder, fixture);
    ASSERT_NE(document, nullptr);
    const auto text = document->structuredText(0);
    ASSERT_NE(text, nullptr);
    // Compares the pointers, not the contents: the second call has to hand out the same object.
    EXPECT_EQ(text, document->structuredText(0)); // extracted once
    // Both texts have to match character for character, so that an index into one finds the right
    // box in the other.
    EXPECT_EQ(text->text(), document->pageText(0));

    // The break, index 10 here, is not drawn and has no box. Every other character has one, the
    // space between the words included.
    const qsizetype lineBreak = text->text().indexOf(u'\n');
    EXPECT_TRUE(text->boxAt(lineBreak).isNull());
    for (qsizetype i = 0; i < text->size(); ++i) {
        if (i != lineBreak) {
            EXPECT_FALSE(text->boxAt(i).isNull()) << i;
        }
    }
    // Left to right on a line, the second line below the first, all on the page.
    EXPECT_LT(text->boxAt(0).left(), text->boxAt(1).left());
    EXPECT_NEAR(text->boxAt(0).left(), FixtureLayout::MARGIN, 0.5);
    // Boxes are measured from the top of the page, so further down means larger values. The 4
    // points of slack allow the boxes of neighbouring lines to overlap a little.
    EXPECT_GT(text->boxAt(lineBreak + 1).top(), text->boxAt(0).bottom() - 4);
    const double baseline = FixtureLayout::baselineFromTop(0);
    // The baseline has to pass through the box: its top is above the line and its bottom below it.
    EXPECT_LT(text->boxAt(0).top(), baseline);
    EXPECT_GT(text->boxAt(0).bottom(), baseline);
}

TEST(Document, UseFromAnotherThreadThrows)
{
    TempDataFolder folder;
    PdfFixture fixture;
    fixture.pages = {{"text"}};
    const auto document = openFixture(folder, fixture);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(pdfErrorOnAnotherThread([&] { document->pageText(0); }), pdf::WRONG_THREAD);
    // The refused call must leave the document usable on its own thread.
    EXPECT_EQ(document->pageText(0), "text");
}

// A document opened on a worker for the GUI thread: taken over, it answers there and is
// closed there while the worker's thread has ended; the thread that had it is refused.
TEST(Document, ADocumentOpenedForHandOverWorksOnTheThreadThatTakesItOver)
{
    TempDataFolder folder;
    PdfFixture fixture;
    fixture.pages = {{"first page"}, {"second page"}};
    fixture.outline = {{QStringLiteral("Second"), 1, {}}};
    const QString path = writeFixture(folder, fixture);
    std::unique_ptr<Document> document;
    std::thread([&] {
        document = Document::openForHandOver(path);
        // A null document is not used in the worker; the assertion after the join reports it.
        if (document)
            document->pageText(0); // used where it was opened, before the hand-over
    }).join();
    ASSERT_NE(document, nullptr);
    // Comes after the join, when the worker can no longer be using the document, and before its
    // first use on this thread.
    document->takeOver();
    EXPECT_EQ(document->pageText(1), "second page");
    EXPECT_EQ(document->pageSize(1), QSizeF(612, 792));
    EXPECT_EQ(document->outline().size(), 1);
    EXPECT_FALSE(document->renderPage(1, QSize(60, 80)).isNull());
    // Taking over moves the document to one thread and does not open it to all: a further thread
    // is still refused.
    EXPECT_EQ(pdfErrorOnAnotherThread([&] { document->pageText(0); }), pdf::WRONG_THREAD);

    // A document of the calling thread's own context cannot change threads.
    const auto own = Document::open(path);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(pdfErrorOnAnotherThread([&] { own->takeOver(); }), pdf::WRONG_THREAD);
    // The refused take-over must not have changed the owner.
    EXPECT_EQ(own->pageText(0), "first page");
}

TEST(Document, TwoOpensOfOneFileHaveOneIdentityAndAReplacedFileAnother)
{
    TempDataFolder folder;
    PdfFixture fixture;
    fixture.pages = {{"one"}};
    const QString path = writeFixture(folder, fixture);
    // Both stay open across the replacement below, so that old and new file can be compared and
    // the old one read afterwards.
    const auto first = Document::open(path);
    const auto second = Document::open(path);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->fileIdentity());
    EXPECT_EQ(first->fileIdentity(), second->fileIdentity());

    // Replaced under its name by a file of the same size, as a rebuild writes it anew.
    const QString next = folder.scratch() + QStringLiteral("/next.pdf");
    // "two" is as long as "one", so the size gives no hint that the file changed.
    fixture.pages = {{"two"}};
    fixture.writeTo(next);
    // QFile::rename does not overwrite an existing file, so the old one has to go first. On POSIX
    // systems its data stays readable through the documents that still have it open.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(next, path));
    const auto replaced = Document::open(path);
    ASSERT_NE(replaced, nullptr);
    ASSERT_TRUE(replaced->fileIdentity());
    EXPECT_NE(replaced->fileIdentity(), first->fileIdentity());
    EXPECT_EQ(first->pageText(0), "one") << "the first document reads the file it opened";
}

// A page tree that promises more pages than it holds: the engine's failure
// reaches the caller as one Error of domain "PDF".
TEST(Document, EngineFailureAfterOpeningIsAnError)
{
    TempDataFolder folder;
    PdfFixture fixture;
    fixture.pages = {{"only page"}};
    QByteArray bytes = fixture.bytes();
    const qsizetype count = bytes.indexOf("/Count 1 >>");
    ASSERT_GT(count, 0);
    // Puts "/Count 2" over the 8 characters of "/Count 1". The length stays the same, so the byte
    // offsets in the cross-reference table still point at their objects.
    bytes.replace(count, 8, "/Count 2");
    const QString path = folder.scratch() + "/short.pdf";
    writeBytes(path, bytes);

    const auto document = Document::open(path);
    ASSERT_NE(document, nullptr);
    // The promised count is taken at its word, which makes index 1 valid; the failure shows when
    // that page is looked for.
    ASSERT_EQ(document->pageCount(), 2);
    EXPECT_EQ(document->pageText(0), "only page");
    // Caught by hand because EXPECT_THROW would not let the test look at the domain and
    // description.
    try {
        document->pageText(1);
        ADD_FAILURE() << "no error";
    } catch (const Error &error) {
        EXPECT_EQ(error.domain(), "PDF");
        EXPECT_FALSE(error.description().isEmpty());
    }
    EXPECT_EQ(document->pageText(0), "only page"); // still usable
    EXPECT_EQ(document->pageSize(0), QSizeF(612, 792));
    // Index 1 is below the page count, so this is a failure of the engine and throws. An index
    // past the count gives an invalid size instead, as in TwoPagesOfText.
    EXPECT_THROW(document->pageSize(1), Error);
    EXPECT_THROW(document->preparePage(1), Error);
    EXPECT_NE(document->preparePage(0), nullptr);
}

TEST(Document, PageSizesComeFromThePageTreeAsTheLoadedPageIsBounded)
{
    // Written without a cross-reference table: the engine rebuilds it.
    const QByteArray bytes = "%PDF-1.4\n"
                             "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                             "2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5"
                             " /MediaBox [0 0 400 600] >> endobj\n"
                             "3 0 obj << /Type /Page /Parent 2 0 R >> endobj\n"
                             "4 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [50 50 350 250] >>"
                             " endobj\n"
                             "5 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 >> endobj\n"
                             "6 0 obj << /Type /Page /Parent 2 0 R /CropBox [0 0 100 500] /Rotate -90 >> endobj\n"
                             "7 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /UserUnit 2 >> endobj\n"
                             "trailer << /Root 1 0 R >>\n%%EOF\n";
    TempDataFolder folder;
    const QString path = folder.scratch() + "/boxes.pdf";
    writeBytes(path, bytes);
    const auto document = Document::open(path);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->pageCount(), 5);
    // Width and height come from the crop box, or the media box where there is none, then from
    // rotation and unit. Page 1: the crop box 50..350 by 50..250 gives 300 by 200. Page 3: the
    // inherited 400 by 600 is cropped to 100 by 500, and the quarter turn makes it 500 by 100.
    // Page 4: 300 by 300 at two points a unit is 600 by 600.
    const struct {
        QSizeF size;
        const char *what;
    } expected[] = {
        {{400, 600}, "media box of the page tree node"},
        {{300, 200}, "crop box inside the media box"},
        {{792, 612}, "turned a quarter"},
        {{500, 100}, "inherited media box cropped, turned back a quarter"},
        {{600, 600}, "user unit of two points"},
    };
    for (int page = 0; page < 5; ++page) {
        const QSizeF size = document->pageSize(page);
        EXPECT_EQ(size, expected[page].size) << expected[page].what;
        // The engine's own bounds of the loaded page have the same shape.
        const QImage rendered = document->renderPage(page, QSize(1200, 1200), pdf::PageBox::Crop);
        ASSERT_FALSE(rendered.isNull()) << expected[page].what;
        // The picture is measured in pixels and the size in points, so their proportions are
        // compared; the tolerance takes up rounding to whole pixels. Without the cast the division
        // would be one of integers, and 1200 / 800 would give 1.
        EXPECT_NEAR(double(rendered.width()) / rendered.height(), size.width() / size.height(), 0.02)
            << expected[page].what;
    }
}

TEST(Document, OutlivesTheThreadThatOpenedIt)
{
    TempDataFolder folder;
    PdfFixture fixture;
    fixture.pages = {{"text"}};
    const QString path = writeFixture(folder, fixture);
    std::unique_ptr<Document> document;
    std::thread([&] {
        document = Document::open(path);
        if (document)
            document->pageText(0);
    }).join();
    ASSERT_NE(document, nullptr);
    // This thread may not read the document, which was opened without hand-over, but destroying it
    // here has to work even though the thread that opened it is gone.
    document.reset(); // released with the ended thread's context
}
