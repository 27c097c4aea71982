// Figures of the extracted text of every page of every PDF in a folder:
// words (split at white space), words ending in a letter and a hyphen (a
// hyphenated word left split), U+FFFD characters, and words holding a
// right-to-left character. With --per-file, one line per file as well;
// with --page FILE INDEX, the text of that page only (--boxes: with the box of
// every UTF-16 unit).

#include "model/Error.h"
#include "pdf/Document.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace quarrylume;

namespace {

// Counters for one file, or for the whole folder once added up. They all start at zero, so a fresh
// object is a neutral start for add().
struct Figures {
    qint64 files = 0, unreadable = 0, pages = 0, failedPages = 0;
    qint64 words = 0, hyphenEnded = 0, replacements = 0, rightToLeftWords = 0;

    // Sums field by field: a counter added to the struct must be added here too, or the total line
    // will leave it out.
    void add(const Figures &o)
    {
        files += o.files;
        unreadable += o.unreadable;
        pages += o.pages;
        failedPages += o.failedPages;
        words += o.words;
        hyphenEnded += o.hyphenEnded;
        replacements += o.replacements;
        rightToLeftWords += o.rightToLeftWords;
    }
};

// The ASCII hyphen-minus, the Unicode hyphen and the soft hyphen; dashes do not count.
bool isHyphen(char32_t c)
{
    return c == U'-' || c == U'\u2010' || c == U'\u00AD';
}

// The two strong right-to-left classes, which cover Hebrew and Arabic letters. Arabic-Indic digits
// have a class of their own and do not count.
bool isRightToLeft(char32_t c)
{
    const QChar::Direction d = QChar::direction(c);
    return d == QChar::DirR || d == QChar::DirAL;
}

void countWord(const QList<char32_t> &word, Figures &figures)
{
    if (word.isEmpty())
        return;
    ++figures.words;
    // The size test comes first because the index size - 2 needs two characters. "exam-" counts,
    // while "-" alone, "12-" and "a--" do not.
    if (word.size() >= 2 && isHyphen(word.back()) && QChar::isLetter(word[word.size() - 2]))
        ++figures.hyphenEnded;
    if (std::any_of(word.cbegin(), word.cend(), isRightToLeft))
        ++figures.rightToLeftWords;
}

// Works on whole code points, so a character outside the BMP is one item and not two surrogates.
// "co-\noperate" gives two words, the first of them hyphen-ended.
void countText(const QString &text, Figures &figures)
{
    QList<char32_t> word;
    for (char32_t c : text.toUcs4()) {
        if (c == U'\uFFFD')
            ++figures.replacements;
        if (QChar::isSpace(c)) {
            // Runs of white space arrive here with an empty word, which countWord() ignores.
            countWord(word, figures);
            word.clear();
        } else {
            word.append(c);
        }
    }
    // The last word has no white space after it to trigger the count in the loop.
    countWord(word, figures);
}

Figures countFile(const QString &path)
{
    Figures figures;
    figures.files = 1;
    const auto document = pdf::Document::open(path);
    if (!document) {
        // An unreadable file still counts in `files`, so the total's file count includes the
        // unreadable ones.
        figures.unreadable = 1;
        return figures;
    }
    for (int i = 0; i < document->pageCount(); ++i) {
        ++figures.pages;
        // Caught page by page, so one bad page does not cost the rest of the file. A failed page
        // stays in `pages` too; a page that merely gives no text adds no words and is not a
        // failure.
        try {
            if (const auto text = document->pageText(i))
                countText(*text, figures);
        } catch (const Error &) {
            ++figures.failedPages;
        }
    }
    return figures;
}

QStringList pdfFiles(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            files.append(file);
    }
    // Directory iteration has no fixed order; sorting keeps the per-file lines in the same order
    // from run to run.
    files.sort();
    return files;
}

QString line(const QString &name, const Figures &f)
{
    return QStringLiteral("%1\tpages %2\twords %3\thyphen-ended %4\tU+FFFD %5\tright-to-left words %6")
        .arg(name)
        .arg(f.pages)
        .arg(f.words)
        .arg(f.hyphenEnded)
        .arg(f.replacements)
        .arg(f.rightToLeftWords);
}

// The page's text, or with `boxes` one character a line with its box.
int printPage(const QString &path, int pageIndex, bool boxes)
{
    const auto document = pdf::Document::open(path);
    if (!document) {
        std::fprintf(stderr, "not a readable PDF\n");
        return 1;
    }
    const auto text = document->structuredText(pageIndex);
    QTextStream out(stdout);
    // A page without text prints nothing and is not an error.
    if (!text)
        return 0;
    if (!boxes) {
        out << text->text() << '\n';
        return 0;
    }
    // Steps by UTF-16 unit, so a surrogate pair takes two lines. Each line holds the index, the
    // unit in hexadecimal, the character and its box as left, top, right, bottom; an "A" at the
    // start begins with 0, 41, A.
    for (qsizetype i = 0; i < text->size(); ++i) {
        const QRectF box = text->boxAt(i);
        out << i << '\t' << QString::number(text->text()[i].unicode(), 16) << '\t' << text->text()[i] << '\t'
            << box.left() << ' ' << box.top() << ' ' << box.right() << ' ' << box.bottom() << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    // Taking the flag out wherever it stands lets the size tests below count the remaining
    // arguments alone.
    const bool boxes = args.removeAll(QStringLiteral("--boxes")) > 0;
    if (args.size() == 3 && args[0] == QStringLiteral("--page"))
        return printPage(args[1], args[2].toInt(), boxes);
    const bool perFile = args.removeAll(QStringLiteral("--per-file")) > 0;
    if (args.size() != 1 || !QFileInfo(args[0]).isDir()) {
        std::fprintf(stderr, "usage: quarrylume-text-stats [--per-file] FOLDER | --page FILE INDEX [--boxes]\n");
        return 2;
    }

    const QStringList files = pdfFiles(args[0]);
    // One slot per file, made before the threads start: the vector never grows while they run and
    // no two threads write the same slot, so no lock is needed.
    std::vector<Figures> results(static_cast<size_t>(files.size()));
    std::atomic<qsizetype> next{0};
    std::vector<std::thread> workers;
    // hardware_concurrency() may return 0 when the number is unknown; at least one worker must
    // run.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            // The atomic increment hands each index to one thread only. With 3 files and 2
            // threads, 0, 1 and 2 are claimed once each, and the values 3 and 4 end the two loops.
            for (qsizetype i = next++; i < files.size(); i = next++)
                results[static_cast<size_t>(i)] = countFile(files[i]);
        });
    // The results may be read only after every worker has been joined.
    for (std::thread &worker : workers)
        worker.join();

    QTextStream out(stdout);
    Figures total;
    for (qsizetype i = 0; i < files.size(); ++i) {
        total.add(results[static_cast<size_t>(i)]);
        if (perFile)
            out << line(QFileInfo(files[i]).fileName(), results[static_cast<size_t>(i)]) << '\n';
    }
    out << line(QStringLiteral("total (%1 files, %2 unreadable, %3 pages failed)")
                    .arg(total.files)
                    .arg(total.unreadable)
                    .arg(total.failedPages),
                total)
        << '\n';
    return 0;
}
