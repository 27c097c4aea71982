/*
 * Produces named PDF inputs for tests: valid seeds, damaged copies of them, and files that are odd
 * from the start. allPdfVariants() takes each seed from validSeedPdfs(), adds the copies that
 * mutatedVariants() makes of it, and ends with strangePdfVariants(). The damage is placed by
 * searching the finished bytes for keywords such as "stream" and "trailer", so it relies on how
 * the seeds are written. Random choices come from a Sequence seeded with the variant's name, which
 * makes each run repeat the same damage. Files that PdfFixture cannot express are put together
 * with RawPdf or, for the cross-reference stream, by hand.
 */
#include "support/PdfMutations.h"

#include "support/PdfFileLayout.h"
#include "support/PdfFixture.h"
#include "support/TestScale.h"

#include <QDir>
#include <QFile>

#include <stdexcept>
#include <utility>
#include <vector>

namespace quarrylume::testing {

namespace {

// splitmix64: the same numbers on every platform, unlike the distributions
// of <random>.
class Sequence {
public:
    explicit Sequence(const QString &name)
    {
        // FNV-1a of the name, so every variant list has its own series.
        m_state = 0xcbf29ce484222325ULL;
        for (char ch : name.toUtf8()) {
            m_state ^= static_cast<unsigned char>(ch);
            m_state *= 0x100000001b3ULL;
        }
    }

    // Only the added constant changes the state; the mixing works on a copy. The arithmetic relies
    // on unsigned 64-bit values wrapping around.
    quint64 next()
    {
        quint64 z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // The result lies in [0, bound). A bound of 0 gives 0 without a division and without using up
    // a number.
    qsizetype below(qsizetype bound) { return bound <= 0 ? 0 : static_cast<qsizetype>(next() % quint64(bound)); }
    // The mask runs from 1 to 255 and is never 0, so the result always differs from the input:
    // 0x41 with mask 1 becomes 0x40.
    char otherByte(char byte) { return static_cast<char>(byte ^ static_cast<char>(1 + below(255))); }

private:
    quint64 m_state;
};

struct Range {
    qsizetype begin = 0, end = 0; // [begin, end)
    qsizetype size() const { return end - begin; }
};

// Numbered objects with a correct cross-reference table, for the files that
// PdfFixture cannot describe.
class RawPdf {
public:
    // As the number is known before the body, a page tree can be named by its pages and list them
    // later.
    int reserve()
    {
        m_bodies.emplace_back();
        return static_cast<int>(m_bodies.size());
    }
    int add(QByteArray body)
    {
        const int number = reserve();
        set(number, std::move(body));
        return number;
    }
    void set(int number, QByteArray body) { m_bodies[size_t(number - 1)] = std::move(body); }
    int addStream(const QByteArray &data, bool deflate = false)
    {
        if (!deflate)
            return add("<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream");
        // /FlateDecode expects a bare zlib stream, so the four bytes that qCompress() puts in
        // front would make it unreadable. /Length counts what remains after they are cut off.
        const QByteArray zlib = qCompress(data).mid(4); // without Qt's length prefix
        return add("<< /Length " + QByteArray::number(zlib.size()) + " /Filter /FlateDecode >>\nstream\n" + zlib
                   + "\nendstream");
    }

    QByteArray finish(int root) const { return pdfFile(m_bodies, " /Root " + ref(root)); }

    static QByteArray ref(int number) { return pdfReference(number); }

private:
    std::vector<QByteArray> m_bodies;
};

// The line is placed between the parentheses without escaping, so it must not contain a backslash
// or an unbalanced parenthesis.
QByteArray textContent(const QByteArray &line)
{
    return "BT\n/F1 12 Tf\n72 720 Td\n(" + line + ") Tj\nET\n";
}

QByteArray pageBody(int parent, int font, int contents)
{
    return "<< /Type /Page /Parent " + RawPdf::ref(parent) + " /MediaBox [0 0 612 792] /Resources << /Font << /F1 "
        + RawPdf::ref(font) + " >> >> /Contents " + RawPdf::ref(contents) + " >>";
}

int helvetica(RawPdf &pdf)
{
    return pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
}

// Three pages of words whose content streams are Flate-compressed.
QByteArray deflatedPdf()
{
    RawPdf pdf;
    const int catalog = pdf.reserve();
    const int pages = pdf.reserve();
    const int font = helvetica(pdf);
    QByteArray kids;
    for (int page = 1; page <= 3; ++page) {
        QByteArray content = "BT\n/F1 12 Tf\n14 TL\n72 720 Td\n";
        for (int line = 0; line < 20; ++line)
            content += "(compressed page " + QByteArray::number(page) + " line " + QByteArray::number(line)
                + " words flow here) Tj\nT*\n";
        content += "ET\n";
        // The contents object is added before its page, because the page body needs its number.
        // After catalog 1, page tree 2 and font 3, the pairs are 4 and 5, 6 and 7, 8 and 9.
        const int contents = pdf.addStream(content, true);
        kids += RawPdf::ref(pdf.add(pageBody(pages, font, contents))) + " ";
    }
    pdf.set(pages, "<< /Type /Pages /Kids [" + kids + "] /Count 3 >>");
    pdf.set(catalog, "<< /Type /Catalog /Pages " + RawPdf::ref(pages) + " >>");
    return pdf.finish(catalog);
}

// Page objects inside a compressed object stream, found through a
// cross-reference stream (the PDF 1.5 form) instead of a table.
QByteArray objectStreamPdf()
{
    // The references in these bodies are fixed text, so the order of the list matters: the entry
    // at index i becomes object i + 1. The page contents are object 5 outside the pack, because a
    // stream cannot be stored in an object stream.
    const QByteArray content = textContent("objects packed in a stream");
    const QList<QByteArray> packed = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
        "/Contents 5 0 R >>",
    };
    QByteArray header, body;
    for (qsizetype i = 0; i < packed.size(); ++i) {
        // The header holds pairs of object number and offset, counted from the first body. The
        // catalog takes 33 characters and a line break, so the header starts "1 0 2 34 ". /First
        // later gives the header's length, which is where those offsets begin.
        header += QByteArray::number(static_cast<int>(i + 1)) + " " + QByteArray::number(body.size()) + " ";
        body += packed[i] + "\n";
    }
    const QByteArray objects = header + body;

    QByteArray out = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    // Each offset is taken just before its object is appended, so it points at the object number.
    // The two lines above are 9 and 6 bytes long, which puts object 5 at offset 15.
    const qsizetype contentOffset = out.size();
    out += "5 0 obj\n<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
        + "\nendstream\nendobj\n";
    const qsizetype streamOffset = out.size();
    const QByteArray deflated = qCompress(objects).mid(4);
    out += "6 0 obj\n<< /Type /ObjStm /N 4 /First " + QByteArray::number(header.size()) + " /Length "
        + QByteArray::number(deflated.size()) + " /Filter /FlateDecode >>\nstream\n" + deflated
        + "\nendstream\nendobj\n";
    const qsizetype xrefOffset = out.size();

    // /W [1 4 2]: type, offset or object stream, generation or index.
    QByteArray entries;
    // Writes 1 + 4 + 2 = 7 bytes with the high byte first, to match /W. Object 5 at offset 15
    // becomes 01 00 00 00 0F 00 00.
    const auto entry = [&](int type, quint32 field2, quint16 field3) {
        entries += static_cast<char>(type);
        for (int shift = 24; shift >= 0; shift -= 8)
            entries += static_cast<char>((field2 >> shift) & 0xff);
        entries += static_cast<char>(field3 >> 8);
        entries += static_cast<char>(field3 & 0xff);
    };
    // Entries carry no object number, so they must be added in the order 0 to 7: the free entry 0,
    // objects 1 to 4 as positions in object stream 6, then the offsets of 5, 6 and 7. Eight
    // entries agree with /Size 8.
    entry(0, 0, 0xffff);
    for (quint16 i = 0; i < 4; ++i)
        entry(2, 6, i);
    entry(1, quint32(contentOffset), 0);
    entry(1, quint32(streamOffset), 0);
    // The cross-reference stream is an object itself and is listed at its own offset, the same one
    // that startxref gives.
    entry(1, quint32(xrefOffset), 0);
    out += "7 0 obj\n<< /Type /XRef /Size 8 /W [1 4 2] /Root 1 0 R /Length " + QByteArray::number(entries.size())
        + " >>\nstream\n" + entries + "\nendstream\nendobj\nstartxref\n" + QByteArray::number(xrefOffset)
        + "\n%%EOF\n";
    return out;
}

QList<Range> streamRanges(const QByteArray &pdf)
{
    QList<Range> ranges;
    // The search text also matches the end of "endstream\n", which the check for a 'd' in front
    // filters out. A range covers the data alone, without the line breaks next to the keywords.
    for (qsizetype at = pdf.indexOf("stream\n"); at >= 0; at = pdf.indexOf("stream\n", at + 1)) {
        if (at > 0 && pdf[at - 1] == 'd')
            continue; // "endstream\n"
        const qsizetype begin = at + 7;
        const qsizetype end = pdf.indexOf("\nendstream", begin);
        // Empty streams are left out, as they have no byte to change, and so is a stream whose end
        // is not found.
        if (end > begin)
            ranges.append({begin, end});
    }
    return ranges;
}

// The cross-reference table, or the data of a cross-reference stream (the
// last stream of the files written here).
Range xrefRange(const QByteArray &pdf)
{
    // The line break in front of the keyword keeps "startxref" from matching; the 1 added below
    // skips it again. Without a table the last stream is taken, so the file must then contain at
    // least one that is not empty.
    const qsizetype table = pdf.lastIndexOf("\nxref\n");
    if (table >= 0)
        return {table + 1, pdf.indexOf("trailer", table)};
    return streamRanges(pdf).back();
}

// The trailer dictionary to the end of the file; for a cross-reference
// stream, its whole object and what follows.
Range trailerRange(const QByteArray &pdf)
{
    // In the fallback, the step back by one covers an object number of a single digit, which is
    // enough for the 7 in objectStreamPdf().
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    return {trailer >= 0 ? trailer : pdf.lastIndexOf(" 0 obj") - 1, pdf.size()};
}

// A position inside one of the ranges, each byte equally likely.
qsizetype positionIn(const QList<Range> &ranges, Sequence &sequence)
{
    // The ranges are treated as if laid end to end. With sizes 10 and 30, a pick of 12 passes the
    // first range and lands on the third byte of the second. With no bytes at all, the loop finds
    // nothing and the result is -1.
    qsizetype total = 0;
    for (const Range &range : ranges)
        total += range.size();
    qsizetype pick = sequence.below(total);
    for (const Range &range : ranges) {
        if (pick < range.size())
            return range.begin + pick;
        pick -= range.size();
    }
    return -1;
}

constexpr int SINGLE_FLIPS = scaleForBuild(16, 5);
constexpr int BURSTS = scaleForBuild(4, 2);
constexpr int BURST_LENGTH = 16;

// Single flipped bytes and short bursts of random bytes inside `ranges`.
void appendFlips(QList<PdfVariant> &out, const PdfVariant &valid, const QString &kind, const QList<Range> &ranges)
{
    // The stem names the variants and also seeds the sequence, so renaming a seed or a kind moves
    // its damage. Flips and bursts draw from the same series, which means that another number of
    // flips changes the bursts too.
    const QString stem = valid.name + u'-' + kind;
    Sequence sequence(stem);
    for (int i = 0; i < SINGLE_FLIPS; ++i) {
        QByteArray bytes = valid.bytes;
        const qsizetype at = positionIn(ranges, sequence);
        // The ranges are the same in each round, so this can only happen in the first one, before
        // anything is appended. It also means the burst loop below gets a valid position.
        if (at < 0)
            return;
        bytes[at] = sequence.otherByte(bytes[at]);
        out.append({stem + QStringLiteral("-flip-%1").arg(i), bytes});
    }
    for (int i = 0; i < BURSTS; ++i) {
        // Each variant starts from the valid bytes, so damage from one does not carry over into
        // the next.
        QByteArray bytes = valid.bytes;
        const qsizetype at = positionIn(ranges, sequence);
        // A burst may run past the end of its range into the bytes that follow, but it stops at
        // the end of the file. A random byte can happen to equal the one it replaces.
        for (qsizetype k = at; k < std::min(at + BURST_LENGTH, bytes.size()); ++k)
            bytes[k] = static_cast<char>(sequence.below(256));
        out.append({stem + QStringLiteral("-burst-%1").arg(i), bytes});
    }
}

void appendTruncations(QList<PdfVariant> &out, const PdfVariant &valid)
{
    const QByteArray &bytes = valid.bytes;
    const qsizetype size = bytes.size();
    // Each number is how many bytes are kept: for a file of 1000 bytes, "10pct" keeps 100 and
    // "last-byte" keeps 999. For a file with a cross-reference stream, that stream is also the
    // last one, so "in-last-stream" ends three bytes into its data.
    const std::vector<std::pair<const char *, qsizetype>> cuts = {
        {"1", 1},
        {"header", 9},
        {"10pct", size / 10},
        {"25pct", size / 4},
        {"50pct", size / 2},
        {"75pct", size * 3 / 4},
        {"90pct", size * 9 / 10},
        {"in-last-stream", streamRanges(bytes).isEmpty() ? size / 3 : streamRanges(bytes).back().begin + 3},
        {"at-xref", xrefRange(bytes).begin},
        {"in-xref", xrefRange(bytes).begin + xrefRange(bytes).size() / 2},
        {"at-trailer", trailerRange(bytes).begin},
        {"at-startxref", bytes.lastIndexOf("startxref")},
        {"before-eof", bytes.lastIndexOf("%%EOF")},
        {"last-byte", size - 1},
    };
    for (const auto &[name, at] : cuts)
        out.append({valid.name + QStringLiteral("-truncated-") + QLatin1String(name), bytes.left(at)});
}

// Replaces the first `from` after `after` with `to`.
QByteArray replacedAfter(QByteArray bytes, qsizetype after, const QByteArray &from, const QByteArray &to)
{
    // Works on its own copy of the bytes. If `from` does not occur, the copy is returned unchanged
    // and the variant equals the valid file.
    const qsizetype at = bytes.indexOf(from, after);
    if (at >= 0)
        bytes.replace(at, from.size(), to);
    return bytes;
}

void appendTargetedLies(QList<PdfVariant> &out, const PdfVariant &valid)
{
    const QByteArray &bytes = valid.bytes;
    const qsizetype trailer = trailerRange(bytes).begin;
    // Adding 10 skips "startxref\n", and the digits up to the next line break are the offset that
    // the first two variants replace.
    const qsizetype startxref = bytes.lastIndexOf("startxref\n") + 10;
    const QByteArray offset = bytes.mid(startxref, bytes.indexOf('\n', startxref) - startxref);
    const QString stem = valid.name + QStringLiteral("-lie-");
    out.append({stem + QStringLiteral("startxref-past-end"),
                replacedAfter(bytes, startxref, offset, QByteArray::number(bytes.size() * 10))});
    out.append({stem + QStringLiteral("startxref-zero"), replacedAfter(bytes, startxref, offset, "0")});
    // The replacement has no space at its end, so the new digits join the old number: "/Root 1 0
    // R" becomes "/Root 9991 0 R", an object the seeds do not have.
    out.append({stem + QStringLiteral("root-missing"), replacedAfter(bytes, trailer, "/Root ", "/Root 999")});
    // The old value is kept as the value of an extra key, so "/Size 8" turns into "/Size 0 /X 8"
    // and the dictionary still parses. The other /Size and /Length variants work the same way.
    out.append({stem + QStringLiteral("size-zero"), replacedAfter(bytes, trailer, "/Size ", "/Size 0 /X ")});
    out.append({stem + QStringLiteral("size-huge"), replacedAfter(bytes, trailer, "/Size ", "/Size 2147483647 /X ")});
    // The first /Length in the file is changed, and the longer text pushes everything behind it
    // back by 12 bytes. The recorded offsets of later objects no longer match, so a reader meets
    // both problems at once. The next variant shifts by 6 bytes.
    out.append({stem + QStringLiteral("stream-length-huge"), replacedAfter(bytes, 0, "/Length ", "/Length 99999999 /X ")});
    out.append({stem + QStringLiteral("stream-length-negative"), replacedAfter(bytes, 0, "/Length ", "/Length -5 /X ")});
    // With a table, the search starts right at its keyword. With a cross-reference stream, it
    // reaches the end of "startxref" instead, which becomes "startxxxx".
    out.append({stem + QStringLiteral("no-xref-keyword"), replacedAfter(bytes, xrefRange(bytes).begin, "xref", "xxxx")});
}

PdfFixture textFixture()
{
    // The pages differ on purpose in shape: 10 full lines, then 7 lines with 8 words on the last,
    // then no text, then two short lines.
    PdfFixture fixture;
    fixture.title = QStringLiteral("Mutation Seed");
    fixture.author = QStringLiteral("A. Author");
    fixture.pages = {FixturePage{wordsText(120, QStringLiteral("alpha"))}, FixturePage{wordsText(80, QStringLiteral("beta"))},
                     FixturePage{QString()}, FixturePage{QStringLiteral("last page\nthe end")}};
    return fixture;
}

PdfFixture outlineFixture()
{
    PdfFixture fixture;
    fixture.pages = {FixturePage{QStringLiteral("chapter one")}, FixturePage{QStringLiteral("chapter two")}};
    // The first item has a child, so in cyclicOutline() the leaf that points back at an ancestor
    // is "One.a" and the target is "One". The second item gives the /Next loop a cycle of two.
    fixture.outline = {FixtureOutlineItem{QStringLiteral("One"), 0, {FixtureOutlineItem{QStringLiteral("One.a"), 0, {}}}},
                       FixtureOutlineItem{QStringLiteral("Two"), 1, {}}};
    return fixture;
}

PdfFixture encryptedFixture(const QString &userPassword)
{
    PdfFixture fixture;
    fixture.title = QStringLiteral("Sealed");
    fixture.pages = {FixturePage{wordsText(40, QStringLiteral("secret"))}, FixturePage{QStringLiteral("second page")}};
    fixture.encryption = FixtureEncryption{userPassword, QStringLiteral("owner")};
    return fixture;
}

PdfFixture cyclicOutline(OutlineDefect defect)
{
    PdfFixture fixture = outlineFixture();
    fixture.outlineDefect = defect;
    return fixture;
}

} // namespace

void PdfVariant::writeTo(const QString &path) const
{
    // A directory variant ignores its bytes. mkpath() also succeeds if the directory is already
    // there.
    if (directory) {
        if (!QDir().mkpath(path))
            throw std::runtime_error("PdfVariant: cannot make directory " + path.toStdString());
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("PdfVariant: cannot write " + path.toStdString());
}

// These names become the first part of each mutated variant's name and so feed the random series
// as well.
QList<PdfVariant> validSeedPdfs()
{
    return {
        {QStringLiteral("text"), textFixture().bytes()},
        {QStringLiteral("outline"), outlineFixture().bytes()},
        {QStringLiteral("encrypted-open"), encryptedFixture(QString()).bytes()},
        {QStringLiteral("deflated"), deflatedPdf()},
        {QStringLiteral("object-stream"), objectStreamPdf()},
    };
}

// The input needs a table or stream to locate, a trailer and a startxref. With 16 flips and 4
// bursts for each of the three regions, one seed yields 14 truncations, 3 * 20 random changes and
// 8 targeted ones, 82 in all.
QList<PdfVariant> mutatedVariants(const PdfVariant &valid)
{
    QList<PdfVariant> out;
    appendTruncations(out, valid);
    appendFlips(out, valid, QStringLiteral("xref"), {xrefRange(valid.bytes)});
    appendFlips(out, valid, QStringLiteral("stream"), streamRanges(valid.bytes));
    appendFlips(out, valid, QStringLiteral("trailer"), {trailerRange(valid.bytes)});
    appendTargetedLies(out, valid);
    return out;
}

// The depth must be at least 1, because the indirect form takes the first item for the root. Both
// forms have one item per level, each the only child of the one above.
QByteArray deepOutlinePdf(int depth, bool directItems)
{
    RawPdf pdf;
    const int catalog = pdf.reserve();
    const int pages = pdf.reserve();
    const int font = helvetica(pdf);
    const int page = pdf.add(pageBody(pages, font, pdf.addStream(textContent("deep outline"))));
    pdf.set(pages, "<< /Type /Pages /Kids [" + RawPdf::ref(page) + "] /Count 1 >>");
    const int root = pdf.reserve();
    const QByteArray dest = " /Dest [" + RawPdf::ref(page) + " /XYZ 72 720 0]";
    if (directItems) {
        // One object: each item's /First is the next item, written inside it.
        QByteArray nested;
        // The loop starts at the deepest level and wraps one item around the text so far. For a
        // depth of 2, level 2 is written first and ends up inside level 1. The text is copied on
        // each round, so the work grows with the square of the depth.
        for (int level = depth; level >= 1; --level)
            nested = "<< /Title (Level " + QByteArray::number(level) + ")" + dest
                + (nested.isEmpty() ? QByteArray() : " /First " + nested + " /Count 1") + " >>";
        pdf.set(root, "<< /Type /Outlines /First " + nested + " /Count 1 >>");
    } else {
        // All items are reserved first, because each body names both its parent before it and its
        // child after it. For a depth of 3 they are objects 7, 8 and 9, below root object 6.
        std::vector<int> items;
        for (int level = 0; level < depth; ++level)
            items.push_back(pdf.reserve());
        for (int level = 0; level < depth; ++level) {
            QByteArray body = "<< /Title (Level " + QByteArray::number(level + 1) + ") /Parent "
                + RawPdf::ref(level == 0 ? root : items[size_t(level - 1)]) + dest;
            if (level + 1 < depth)
                body += " /First " + RawPdf::ref(items[size_t(level + 1)]) + " /Last "
                    + RawPdf::ref(items[size_t(level + 1)]) + " /Count 1";
            pdf.set(items[size_t(level)], body + " >>");
        }
        pdf.set(root, "<< /Type /Outlines /First " + RawPdf::ref(items.front()) + " /Last "
                          + RawPdf::ref(items.front()) + " /Count 1 >>");
    }
    pdf.set(catalog, "<< /Type /Catalog /Pages " + RawPdf::ref(pages) + " /Outlines " + RawPdf::ref(root) + " >>");
    return pdf.finish(catalog);
}

// In both forms the real page comes before the loop, so a reader that walks the kids in order
// meets it first. The loop is 2 to 2 in one form and 2 to 6 to 2 in the other.
QByteArray loopingPageTreePdf(bool kidIsRoot)
{
    RawPdf pdf;
    const int catalog = pdf.reserve();
    const int pages = pdf.reserve();
    const int font = helvetica(pdf);
    const int page = pdf.add(pageBody(pages, font, pdf.addStream(textContent("looping tree"))));
    if (kidIsRoot) {
        // The root lists itself among its kids.
        pdf.set(pages, "<< /Type /Pages /Kids [" + RawPdf::ref(page) + " " + RawPdf::ref(pages) + "] /Count 3 >>");
    } else {
        // An inner node whose only kid is the root again.
        const int inner = pdf.add("<< /Type /Pages /Parent " + RawPdf::ref(pages) + " /Kids [" + RawPdf::ref(pages)
                                  + "] /Count 2 >>");
        pdf.set(pages, "<< /Type /Pages /Kids [" + RawPdf::ref(page) + " " + RawPdf::ref(inner) + "] /Count 3 >>");
    }
    pdf.set(catalog, "<< /Type /Catalog /Pages " + RawPdf::ref(pages) + " >>");
    return pdf.finish(catalog);
}

// The file holds a single page whatever the claimed count, so a reader that trusts /Count will ask
// for pages that do not exist. The value is written as given, negative ones included.
QByteArray pageCountClaimPdf(qint64 claimedCount)
{
    RawPdf pdf;
    const int catalog = pdf.reserve();
    const int pages = pdf.reserve();
    const int font = helvetica(pdf);
    const int page = pdf.add(pageBody(pages, font, pdf.addStream(textContent("one real page"))));
    pdf.set(pages, "<< /Type /Pages /Kids [" + RawPdf::ref(page) + "] /Count " + QByteArray::number(claimedCount)
                       + " >>");
    pdf.set(catalog, "<< /Type /Catalog /Pages " + RawPdf::ref(pages) + " >>");
    return pdf.finish(catalog);
}

// Two pages, the first of which is an object the file does not hold.
QByteArray missingFirstPagePdf()
{
    RawPdf pdf;
    const int catalog = pdf.reserve();
    const int pages = pdf.reserve();
    const int font = helvetica(pdf);
    const int page = pdf.add(pageBody(pages, font, pdf.addStream(textContent("the second page"))));
    // The file has just five objects, so number 99 does not appear in it. The page that does exist
    // is second in the list.
    pdf.set(pages, "<< /Type /Pages /Kids [" + RawPdf::ref(99) + " " + RawPdf::ref(page) + "] /Count 2 >>");
    pdf.set(catalog, "<< /Type /Catalog /Pages " + RawPdf::ref(pages) + " >>");
    return pdf.finish(catalog);
}

// A root whose first kid is the root itself: no page can be found at all.
QByteArray firstKidIsRootPdf()
{
    RawPdf pdf;
    const int catalog = pdf.reserve();
    const int pages = pdf.reserve();
    const int font = helvetica(pdf);
    const int page = pdf.add(pageBody(pages, font, pdf.addStream(textContent("behind the loop"))));
    // A reader that follows the kids in order enters the root again before it gets to the page
    // behind it, unlike in loopingPageTreePdf().
    pdf.set(pages, "<< /Type /Pages /Kids [" + RawPdf::ref(pages) + " " + RawPdf::ref(page) + "] /Count 2 >>");
    pdf.set(catalog, "<< /Type /Catalog /Pages " + RawPdf::ref(pages) + " >>");
    return pdf.finish(catalog);
}

QList<PdfVariant> strangePdfVariants()
{
    // The depth is meant for readers that recurse once per outline level; both the indirect and
    // the direct form use it.
    constexpr int DEEP = 10000;
    // The last entry sets the directory flag, so writeTo() makes a folder where a file is
    // expected; its empty bytes alone would look like "zero-bytes".
    return {
        {QStringLiteral("outline-child-points-to-ancestor"), cyclicOutline(OutlineDefect::ChildPointsToAncestor).bytes()},
        {QStringLiteral("outline-next-loops"), cyclicOutline(OutlineDefect::NextLoops).bytes()},
        {QStringLiteral("outline-deep-indirect"), deepOutlinePdf(DEEP, false)},
        {QStringLiteral("outline-deep-direct"), deepOutlinePdf(DEEP, true)},
        {QStringLiteral("page-tree-kid-is-root"), loopingPageTreePdf(true)},
        {QStringLiteral("page-tree-loops-back"), loopingPageTreePdf(false)},
        {QStringLiteral("page-tree-first-kid-missing"), missingFirstPagePdf()},
        {QStringLiteral("page-tree-first-kid-is-root"), firstKidIsRootPdf()},
        {QStringLiteral("page-count-huge"), pageCountClaimPdf(2147483647)},
        {QStringLiteral("page-count-negative"), pageCountClaimPdf(-1)},
        {QStringLiteral("encrypted-user-password"), encryptedFixture(QStringLiteral("user")).bytes()},
        {QStringLiteral("zero-bytes"), QByteArray()},
        {QStringLiteral("plain-text"), QByteArray("This is not a PDF at all.\n")},
        {QStringLiteral("x"), QByteArray(), true},
    };
}

// Each seed comes directly before its own damaged copies. The strange files are added once at the
// end and are not mutated, since several of them lack the keywords that the mutations search for.
QList<PdfVariant> allPdfVariants()
{
    QList<PdfVariant> all;
    for (const PdfVariant &valid : validSeedPdfs()) {
        all.append(valid);
        all.append(mutatedVariants(valid));
    }
    all.append(strangePdfVariants());
    return all;
}

} // namespace quarrylume::testing
