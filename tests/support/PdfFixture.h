#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// Small real PDF files written in code, for tests.
//
// Layout: every page is 612 by 792 points (taller when its lines need it);
// text is Helvetica 12 pt, one line per '\n'-separated line of the page text,
// the first baseline 72 pt below the top edge, 14 pt between baselines, lines
// starting 72 pt from the left edge. Each character of the text is one glyph
// whose /ToUnicode entry is that character, so any Unicode text (a character
// outside the Basic Multilingual Plane, the ligature U+FB01, Arabic) comes out
// of a text extractor as written. At most 128 distinct non-ASCII characters
// per document.
namespace quarrylume::testing {

struct FixtureLayout {
    static constexpr double PAGE_WIDTH = 612;
    static constexpr double PAGE_HEIGHT = 792;
    static constexpr double FONT_SIZE = 12;
    static constexpr double LEADING = 14; // baseline to baseline
    static constexpr double MARGIN = 72;  // left edge and top edge to the first baseline
    // Distance from the page's top edge to the baseline of line `index` (0-based).
    static constexpr double baselineFromTop(int index) { return MARGIN + LEADING * index; }
};

struct FixturePage {
    QString text; // lines separated by '\n'; empty: a page without text
    std::optional<QRectF> artBox = std::nullopt; // PDF coordinates (origin bottom left)
    // Thousandths of an em: every ' ' of the text is drawn as that much empty
    // space instead of a space glyph, as some writers separate words.
    std::optional<int> wordGap = std::nullopt;
    double width = FixtureLayout::PAGE_WIDTH; // points; wider than tall for a landscape page
    // Degrees clockwise (/Rotate): 90 shows the page landscape, its text running downwards.
    int rotation = 0;
};

struct FixtureOutlineItem {
    std::optional<QString> title; // none: the item has no /Title
    // Destination page (0-based), at /XYZ 72 (top edge - 72): 72 pt in from the
    // left and the top. -1 (or no such page): the item has no destination.
    int pageIndex = 0;
    QList<FixtureOutlineItem> children;
};

enum class OutlineDefect {
    None,
    // The first leaf item (following /First from the top) gets a /First that
    // points back up at the first top-level item.
    ChildPointsToAncestor,
    // The last top-level item's /Next points back at the first one.
    NextLoops,
};

// The standard security handler, RC4 40-bit (revision 2).
struct FixtureEncryption {
    QString userPassword;  // empty: opens without asking
    QString ownerPassword;
};

struct PdfFixture {
    std::optional<QString> title, author; // none: no entry in the Info dictionary
    QList<FixturePage> pages;
    QList<FixtureOutlineItem> outline;
    OutlineDefect outlineDefect = OutlineDefect::None;
    std::optional<FixtureEncryption> encryption;

    QByteArray bytes() const;
    // Writes the file (parent folder must exist); throws std::runtime_error on failure.
    void writeTo(const QString &path) const;
};

// "w1 w2 ... wN": count words, 12 to a line, lines separated by '\n'.
QString wordsText(int count, const QString &prefix = QStringLiteral("w"));

} // namespace quarrylume::testing
