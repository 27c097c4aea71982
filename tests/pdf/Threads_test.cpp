/*
 * Reads six generated PDFs one after another, then again on six threads at once, and expects the
 * same text both times, so state that documents share inside the PDF library would show up as
 * wrong text or an error. Both passes go through readAll, which opens a document of its own per
 * call, so no document object crosses threads.
 */
#include "PdfTestFiles.h"

#include "model/Error.h"

#include <thread>
#include <vector>

using namespace quarrylume;
using namespace quarrylume::testing;

namespace {

// Every page's text and the title, read in one go.
QStringList readAll(const QString &path)
{
    const auto document = pdf::Document::open(path);
    if (!document)
        return {"not opened"};
    QStringList texts = {document->titleAttribute().value_or("")};
    for (int page = 0; page < document->pageCount(); ++page)
        texts.append(document->pageText(page).value_or(""));
    // The image is dropped; the call makes rendering overlap with the other threads' reading.
    document->renderPage(0, QSize(300, 400));
    return texts;
}

} // namespace

TEST(Threads, SixDocumentsReadAtOnceGiveTheSameTextAsOneThread)
{
    TempDataFolder folder;
    QStringList paths;
    for (int i = 0; i < 6; ++i) {
        PdfFixture fixture;
        fixture.title = "Document " + QString::number(i);
        for (int page = 0; page < 5; ++page)
            fixture.pages.append({wordsText(200 + 10 * page, QStringLiteral("d%1p%2w").arg(i).arg(page))});
        paths.append(writeFixture(folder, fixture, QStringLiteral("doc%1.pdf").arg(i)));
    }
    QList<QStringList> expected;
    for (const QString &path : paths)
        expected.append(readAll(path));

    // Each thread reads its document three times while the others read theirs.
    std::vector<QList<QStringList>> results(6);
    // Like results, sized before any thread starts: thread i writes element i alone, so no lock is
    // needed.
    std::vector<std::string> failures(6);
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&, i] {
            try {
                for (int round = 0; round < 3; ++round)
                    results[i].append(readAll(paths[i]));
            } catch (const Error &error) {
                failures[i] = error.what();
            }
        });
    for (std::thread &thread : threads)
        thread.join();

    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(failures[i], "");
        EXPECT_EQ(results[i], QList<QStringList>(3, expected[i])) << i;
    }
}
