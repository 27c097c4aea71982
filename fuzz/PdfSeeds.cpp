// Writes the PDF fuzz target's seed files, all generated in code:
// PdfSeeds FOLDER
#include "support/PdfFixture.h"

#include <QDir>
#include <QString>

#include <cstdio>
#include <utility>
#include <vector>

using quarrylume::testing::FixtureEncryption;
using quarrylume::testing::FixturePage;
using quarrylume::testing::OutlineDefect;
using quarrylume::testing::PdfFixture;
using quarrylume::testing::wordsText;

namespace {

// Each pair holds a file name without its extension and the fixture written under it. The names
// must differ, because main() puts them all in one folder and two equal names would lead to the
// same path.
std::vector<std::pair<QString, PdfFixture>> seeds()
{
    // Page numbers count from 0, so 0 and 1 both exist in the two-page fixtures that share this
    // outline. The second child of "Introduction" has neither a title nor a real page (-1).
    const QList<quarrylume::testing::FixtureOutlineItem> outline = {
        {QStringLiteral("Introduction"), 0, {{QStringLiteral("Background"), 1, {}}, {std::nullopt, -1, {}}}},
        {QStringLiteral("Results"), 1, {}},
    };
    std::vector<std::pair<QString, PdfFixture>> all;
    all.emplace_back(QStringLiteral("one-page"), PdfFixture{.pages = {{QStringLiteral("Attention is all you need")}}});
    // The middle page has an empty text, between a page of words and one holding an ISBN.
    all.emplace_back(QStringLiteral("attributes"),
                     PdfFixture{.title = QStringLiteral("Graph Neural Networks"),
                                .author = QStringLiteral("Ada Lovelace, Alan Turing"),
                                .pages = {{wordsText(40)}, {QString()}, {QStringLiteral("ISBN 0-306-40615-2")}}});
    // One page mixes a ligature, an accent, Chinese, right-to-left Arabic, a character that takes
    // two UTF-16 units and a word hyphenated across a line break.
    all.emplace_back(QStringLiteral("unicode"),
                     PdfFixture{.pages = {{QStringLiteral("ﬁrst café 注意力\nمرحبا بالعالم\n\U0001F600 jour-\nnals")}}});
    // QRectF takes x, y, width and height, so this box runs from 100 to 300 across and from 100 to
    // 400 along the other axis.
    all.emplace_back(QStringLiteral("art-box"),
                     PdfFixture{.pages = {{QStringLiteral("boxed"), QRectF(100, 100, 200, 300)}}});
    all.emplace_back(QStringLiteral("outline"),
                     PdfFixture{.pages = {{QStringLiteral("one")}, {QStringLiteral("two")}}, .outline = outline});
    // Pages and outline equal those of the "outline" seed, so the defect is the only difference.
    all.emplace_back(QStringLiteral("outline-child-loop"),
                     PdfFixture{.pages = {{QStringLiteral("one")}, {QStringLiteral("two")}},
                                .outline = outline,
                                .outlineDefect = OutlineDefect::ChildPointsToAncestor});
    all.emplace_back(QStringLiteral("outline-next-loop"),
                     PdfFixture{.pages = {{QStringLiteral("one")}, {QStringLiteral("two")}},
                                .outline = outline,
                                .outlineDefect = OutlineDefect::NextLoops});
    all.emplace_back(QStringLiteral("encrypted-open"),
                     PdfFixture{.title = QStringLiteral("Locked?"),
                                .pages = {{QStringLiteral("readable without a password")}},
                                .encryption = FixtureEncryption{QString(), QStringLiteral("owner")}});
    all.emplace_back(QStringLiteral("encrypted-locked"),
                     PdfFixture{.pages = {{QStringLiteral("secret")}},
                                .encryption = FixtureEncryption{QStringLiteral("user"), QStringLiteral("owner")}});
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    // The exit status is 2 for wrong usage, 1 when the folder or a file cannot be written, and 0
    // once every seed is written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The path "." creates the folder itself with any missing parents, and succeeds when it
    // already exists.
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    try {
        // The first exception ends the loop; files written before it stay in the folder.
        for (const auto &[name, fixture] : seeds())
            fixture.writeTo(folder.filePath(name + QStringLiteral(".pdf")));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
