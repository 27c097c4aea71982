/*
 * Turns a PdfFixture description into the bytes of a complete PDF file. bytes() drives it: a
 * PdfWriter hands out object numbers first and takes the bodies later, so objects can refer to
 * each other before they are written. FontCodes must see the text of the pages before a content
 * stream is encoded, since it fixes the byte code of each character. With encryption set,
 * PdfWriter encrypts strings and streams under the number of the object that holds them. finish()
 * comes last, because it closes the object list and builds the trailer.
 */
#include "support/PdfFixture.h"

#include "support/PdfFileLayout.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace quarrylume::testing {

namespace {

// Standard security handler, RC4 40-bit, revision 2.
class Rc4Security {
public:
    // The steps depend on each other: the /O value is made first, goes into the seed of the file
    // key, and the file key then makes the /U value.
    Rc4Security(const FixtureEncryption &encryption, const QByteArray &fileId)
    {
        const QByteArray user = padded(encryption.userPassword);
        // An empty owner password falls back to the user password, so /O is still well defined.
        const QByteArray owner = padded(encryption.ownerPassword.isEmpty() ? encryption.userPassword
                                                                           : encryption.ownerPassword);
        m_owner = rc4(md5(owner).left(5), user);

        QByteArray seed = user + m_owner;
        // The permissions enter the key as four bytes, low byte first: -4 is 0xFFFFFFFC and gives
        // FC FF FF FF.
        const quint32 permissions = static_cast<quint32>(PERMISSIONS);
        for (int i = 0; i < 4; ++i)
            seed.append(static_cast<char>((permissions >> (8 * i)) & 0xff));
        // A reader takes this part of the seed from the first /ID string of the trailer, so both
        // must be the same bytes.
        seed.append(fileId);
        m_fileKey = md5(seed).left(5);
        m_user = rc4(m_fileKey, padding());
    }

    // Used both in the key seed and as /P in the dictionary; if the two differed, a reader would
    // derive another file key.
    static constexpr qint32 PERMISSIONS = -4;

    // Each object has its own key: the 5-byte file key plus 3 bytes of object number and 2 of
    // generation, hashed and cut to 10 bytes. Object 12 appends 0C 00 00 00 00. Data encrypted
    // under one number is therefore unreadable when stored in an object with another.
    QByteArray encrypt(int objectNumber, const QByteArray &data) const
    {
        QByteArray seed = m_fileKey;
        for (int i = 0; i < 3; ++i)
            seed.append(static_cast<char>((objectNumber >> (8 * i)) & 0xff));
        seed.append(2, '\0'); // generation 0
        return rc4(md5(seed).left(10), data);
    }

    QByteArray dictionary() const
    {
        return "<< /Filter /Standard /V 1 /R 2 /Length 40 /O <" + m_owner.toHex() + "> /U <"
            + m_user.toHex() + "> /P " + QByteArray::number(PERMISSIONS) + " >>";
    }

private:
    // The length is passed explicitly because the table contains zero bytes, at which a C string
    // would end.
    static QByteArray padding()
    {
        static const unsigned char bytes[32] = {
            0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
            0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
        return QByteArray(reinterpret_cast<const char *>(bytes), 32);
    }
    // Gives exactly 32 bytes: a 4-character password is followed by the first 28 padding bytes, an
    // empty one becomes the whole padding, and a longer one is cut.
    static QByteArray padded(const QString &password)
    {
        return (password.toLatin1() + padding()).left(32);
    }
    static QByteArray md5(const QByteArray &data)
    {
        return QCryptographicHash::hash(data, QCryptographicHash::Md5);
    }
    // RC4 is its own inverse and keeps the length, so empty data stays empty. The key must not be
    // empty, as its size is used as a divisor.
    static QByteArray rc4(const QByteArray &key, const QByteArray &data)
    {
        std::array<unsigned char, 256> s{};
        for (int i = 0; i < 256; ++i)
            s[i] = static_cast<unsigned char>(i);
        for (int i = 0, j = 0; i < 256; ++i) {
            j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xff;
            std::swap(s[i], s[j]);
        }
        // May start uninitialized, since the loop below writes each byte once.
        QByteArray out(data.size(), Qt::Uninitialized);
        for (qsizetype n = 0, i = 0, j = 0; n < data.size(); ++n) {
            i = (i + 1) & 0xff;
            j = (j + s[i]) & 0xff;
            std::swap(s[i], s[j]);
            out[n] = static_cast<char>(data[n] ^ s[(s[i] + s[j]) & 0xff]);
        }
        return out;
    }

    QByteArray m_fileKey, m_owner, m_user;
};

// Byte codes of the one font: printable ASCII as itself, every other
// character a code from 128 up, each with its /ToUnicode entry.
class FontCodes {
public:
    // Codes are given in order of first appearance over all pages. Text is walked as UCS-4, so a
    // surrogate pair takes one code, and '\n' takes none because it only separates lines.
    explicit FontCodes(const QList<FixturePage> &pages)
    {
        for (const FixturePage &page : pages)
            for (char32_t c : page.text.toUcs4())
                if (c != U'\n' && !isAscii(c) && !m_codes.contains(c)) {
                    // Checked before the insertion: the 128th character gets code 255, the last
                    // that fits in a byte.
                    if (m_codes.size() == 128)
                        throw std::runtime_error("PdfFixture: more than 128 non-ASCII characters");
                    m_codes.insert(c, static_cast<unsigned char>(128 + m_codes.size()));
                }
    }

    // Expects text from the pages given to the constructor; a non-ASCII character not seen there
    // would be encoded as 0.
    QByteArray encode(const QString &line) const
    {
        QByteArray bytes;
        for (char32_t c : line.toUcs4())
            bytes.append(static_cast<char>(isAscii(c) ? c : m_codes.value(c)));
        return bytes;
    }

    // Gives entries such as "128 /fi 129 /A". Apart from U+FB01, the extra characters all borrow
    // the glyph A, so their real identity is carried by /ToUnicode alone. The map runs in
    // character order, not code order, which is why each entry states its code.
    QByteArray encodingDictionary() const
    {
        QByteArray differences;
        for (auto it = m_codes.cbegin(); it != m_codes.cend(); ++it)
            differences += QByteArray::number(it.value()) + (it.key() == 0xFB01 ? " /fi " : " /A ");
        return "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [" + differences + "] >>";
    }

    QByteArray toUnicodeCMap() const
    {
        QList<QByteArray> entries;
        for (char32_t c = 0x20; c < 0x7f; ++c)
            entries.append(entry(static_cast<unsigned char>(c), c));
        for (auto it = m_codes.cbegin(); it != m_codes.cend(); ++it)
            entries.append(entry(it.value(), it.key()));

        QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                          "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
        // A bfchar block may hold at most 100 entries. The 95 ASCII entries plus 128 others make
        // 223, written as blocks of 100, 100 and 23.
        for (qsizetype start = 0; start < entries.size(); start += 100) {
            const QList<QByteArray> block = entries.mid(start, 100);
            cmap += QByteArray::number(block.size()) + " beginbfchar\n" + block.join() + "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        return cmap;
    }

private:
    static bool isAscii(char32_t c) { return c >= 0x20 && c < 0x7f; }
    // The target is written in UTF-16, so a character outside the Basic Multilingual Plane becomes
    // two units: code 128 for U+1F600 gives "<80> <D83DDE00>".
    static QByteArray entry(unsigned char code, char32_t c)
    {
        const QString utf16 = QString::fromUcs4(&c, 1);
        QByteArray target;
        for (QChar unit : utf16)
            target += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
        return "<" + QByteArray::number(code, 16).rightJustified(2, '0').toUpper() + "> <" + target + ">\n";
    }

    QMap<char32_t, unsigned char> m_codes;
};

// Numbered objects, written with a correct cross-reference table.
class PdfWriter {
public:
    // The file identifier is a hash of a fixed text, so equal fixtures give equal bytes. It has to
    // exist before the security handler, which mixes it into the file key.
    explicit PdfWriter(const std::optional<FixtureEncryption> &encryption)
        : m_fileId(QCryptographicHash::hash("quarrylume fixture", QCryptographicHash::Md5))
    {
        if (encryption)
            m_security.emplace(*encryption, m_fileId);
    }

    // Numbers start at 1 and index m_bodies shifted by one. The body stays empty until set() or
    // setStream() fills it.
    int reserve()
    {
        m_bodies.emplace_back();
        return static_cast<int>(m_bodies.size());
    }
    void set(int number, const QByteArray &body) { m_bodies[number - 1] = body; }
    void setStream(int number, const QByteArray &data)
    {
        // /Length below must count the bytes as stored, so encryption comes first.
        const QByteArray stored = m_security ? m_security->encrypt(number, data) : data;
        set(number, "<< /Length " + QByteArray::number(stored.size()) + " >>\nstream\n" + stored + "\nendstream");
    }

    // A text string for object `number`: PDFDocEncoding-safe ASCII as a literal,
    // anything else as UTF-16BE with a byte order mark.
    QByteArray string(int number, const QString &text) const
    {
        // An empty text counts as ASCII and becomes "()" when the file is not encrypted.
        const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
        QByteArray bytes;
        if (ascii) {
            bytes = text.toLatin1();
        } else {
            bytes = "\xFE\xFF";
            // Going by UTF-16 units writes surrogate pairs as they are, high byte first: "é"
            // becomes FE FF 00 E9.
            for (QChar unit : text) {
                bytes.append(static_cast<char>(unit.unicode() >> 8));
                bytes.append(static_cast<char>(unit.unicode() & 0xff));
            }
        }
        // Ciphertext can contain any byte, so it is written in hex, which needs no escaping.
        // `number` must be the object the string ends up in.
        if (m_security)
            return "<" + m_security->encrypt(number, bytes).toHex() + ">";
        return ascii ? literal(bytes) : "<" + bytes.toHex() + ">";
    }

    // Octal escapes always have three digits, so a digit that follows is not read as part of them:
    // byte 128 becomes \200.
    static QByteArray literal(const QByteArray &bytes)
    {
        QByteArray out = "(";
        for (char ch : bytes) {
            const auto byte = static_cast<unsigned char>(ch);
            if (ch == '(' || ch == ')' || ch == '\\')
                out += '\\' + QByteArray(1, ch);
            else if (byte < 0x20 || byte >= 0x7f)
                out += '\\' + QByteArray::number(byte, 8).rightJustified(3, '0');
            else
                out += ch;
        }
        return out + ")";
    }

    // Call once, after all other objects are set: with encryption it appends one more object to
    // the list.
    QByteArray finish(int catalog, std::optional<int> info)
    {
        std::optional<int> encrypt;
        if (m_security) {
            // Stored through set(), hence unencrypted: a reader needs /O and /U in the clear
            // before it can derive a key.
            encrypt = reserve();
            set(*encrypt, m_security->dictionary());
        }
        QByteArray trailer = " /Root " + ref(catalog);
        if (info)
            trailer += " /Info " + ref(*info);
        if (encrypt)
            trailer += " /Encrypt " + ref(*encrypt);
        trailer += " /ID [<" + m_fileId.toHex() + "> <" + m_fileId.toHex() + ">]";
        return pdfFile(m_bodies, trailer);
    }

    static QByteArray ref(int number) { return pdfReference(number); }

private:
    QByteArray m_fileId;
    std::optional<Rc4Security> m_security;
    std::vector<QByteArray> m_bodies;
};

// Fixed notation, because PDF numbers have no exponent form: 612 becomes "612.00".
QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 2);
}

// One line's text-showing operator: a plain string, or with a word gap the
// words as strings with the gap as a TJ adjustment between them.
QByteArray showLine(const FontCodes &codes, const QString &line, std::optional<int> wordGap)
{
    if (!wordGap)
        return PdfWriter::literal(codes.encode(line)) + " Tj\n";
    QByteArray out = "[";
    // Two spaces in a row yield an empty word, so the gap is drawn twice, like two spaces.
    const QStringList words = line.split(u' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        // TJ subtracts its numbers from the position, so the gap is negated to move right: 250 is
        // written as -250 and leaves 3 pt at 12 pt type.
        if (i > 0)
            out += " " + QByteArray::number(-*wordGap) + " ";
        out += PdfWriter::literal(codes.encode(words[i]));
    }
    return out + "] TJ\n";
}

QByteArray contentStream(const FontCodes &codes, const QStringList &lines, double height, std::optional<int> wordGap)
{
    // Splitting an empty text yields one empty line, so this is the page without text.
    if (lines.size() == 1 && lines.front().isEmpty())
        return {};
    // PDF measures from the bottom edge, so the first baseline of a 792 pt page is at 720.
    QByteArray out = "BT\n/F1 " + number(FixtureLayout::FONT_SIZE) + " Tf\n" + number(FixtureLayout::LEADING)
        + " TL\n" + number(FixtureLayout::MARGIN) + " " + number(height - FixtureLayout::MARGIN) + " Td\n";
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Sent for empty lines too, which keeps line `index` at its place: the third line of a 792
        // pt page is at 692 even if the second is blank.
        if (i > 0)
            out += "T*\n";
        if (!lines[i].isEmpty())
            out += showLine(codes, lines[i], wordGap);
    }
    return out + "ET\n";
}

// In PDF coordinates the top() of the QRectF, its smaller y, is the lower edge. QRectF(10, 20,
// 100, 50) gives 10, 20, 110, 70.
QByteArray rect(const QRectF &r)
{
    return "[" + number(r.left()) + " " + number(r.top()) + " " + number(r.right()) + " " + number(r.bottom()) + "]";
}

// Writes the outline items of one level; returns their object numbers.
class OutlineWriter {
public:
    OutlineWriter(PdfWriter &writer, const QList<int> &pageObjects, const QList<double> &pageHeights)
        : m_writer(writer), m_pages(pageObjects), m_heights(pageHeights)
    {
    }

    // Object numbers of the first top-level item and of the first leaf below it.
    int firstTop = 0, firstLeaf = 0, lastTop = 0;

    // Reserves the numbers of the whole level first, so /Next can name a sibling not yet written,
    // then writes the children before the item that needs their first and last numbers.
    QList<int> write(const QList<FixtureOutlineItem> &items, int parent, OutlineDefect defect, bool top)
    {
        QList<int> numbers;
        for (qsizetype i = 0; i < items.size(); ++i)
            numbers.append(m_writer.reserve());
        // Set before the recursion, because a leaf further down may have to point back at
        // firstTop.
        if (top && !numbers.isEmpty()) {
            firstTop = numbers.front();
            lastTop = numbers.back();
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            const FixtureOutlineItem &item = items[i];
            const int self = numbers[i];
            const QList<int> children = write(item.children, self, defect, false);
            // The recursion above has already run, so the first descent ends here at its deepest
            // item; 0 means not found yet, as object numbers start at 1. A childless first
            // top-level item is itself the first leaf, and the ancestor defect then makes it point
            // at itself.
            if (firstLeaf == 0 && item.children.isEmpty() && i == 0)
                firstLeaf = self;
            QByteArray body = "<< /Parent " + PdfWriter::ref(parent);
            if (item.title)
                body += " /Title " + m_writer.string(self, *item.title);
            if (i > 0)
                body += " /Prev " + PdfWriter::ref(numbers[i - 1]);
            // A single top-level item is first and last at once, so with NextLoops its /Next names
            // itself.
            if (i + 1 < items.size())
                body += " /Next " + PdfWriter::ref(numbers[i + 1]);
            else if (top && defect == OutlineDefect::NextLoops)
                body += " /Next " + PdfWriter::ref(numbers.front());
            if (!children.isEmpty())
                body += " /First " + PdfWriter::ref(children.front()) + " /Last " + PdfWriter::ref(children.back())
                    + " /Count " + QByteArray::number(static_cast<int>(children.size()));
            else if (self == firstLeaf && defect == OutlineDefect::ChildPointsToAncestor)
                body += " /First " + PdfWriter::ref(firstTop) + " /Last " + PdfWriter::ref(firstTop) + " /Count 1";
            // Uses the height of the target page, as a long page is taller than 792 pt. The final
            // 0 leaves the reader's zoom unchanged.
            if (item.pageIndex >= 0 && item.pageIndex < m_pages.size())
                body += " /Dest [" + PdfWriter::ref(m_pages[item.pageIndex]) + " /XYZ "
                    + number(FixtureLayout::MARGIN) + " " + number(m_heights[item.pageIndex] - FixtureLayout::MARGIN)
                    + " 0]";
            m_writer.set(self, body + " >>");
        }
        return numbers;
    }

private:
    PdfWriter &m_writer;
    QList<int> m_pages;
    QList<double> m_heights;
};

} // namespace

QByteArray PdfFixture::bytes() const
{
    PdfWriter writer(encryption);
    const FontCodes codes(pages);

    // The fixed objects get numbers 1 to 5, so the first page is object 6 and its contents object
    // 7.
    const int catalog = writer.reserve();
    const int pageTree = writer.reserve();
    const int font = writer.reserve();
    const int encoding = writer.reserve();
    const int toUnicode = writer.reserve();
    writer.set(font, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding " + PdfWriter::ref(encoding)
                         + " /ToUnicode " + PdfWriter::ref(toUnicode) + " >>");
    writer.set(encoding, codes.encodingDictionary());
    writer.setStream(toUnicode, codes.toUnicodeCMap());

    QList<int> pageObjects;
    QList<double> heights;
    for (const FixturePage &page : pages) {
        const QStringList lines = page.text.split(u'\n');
        // 46 lines need 144 + 14 * 46 = 788 pt and fit the standard page; 47 lines need 802 and
        // make it taller.
        const double height = std::max(FixtureLayout::PAGE_HEIGHT,
                                       2 * FixtureLayout::MARGIN + FixtureLayout::LEADING * lines.size());
        const int pageObject = writer.reserve();
        const int contents = writer.reserve();
        QByteArray body = "<< /Type /Page /Parent " + PdfWriter::ref(pageTree) + " /MediaBox [0 0 "
            + number(page.width) + " " + number(height) + "] /Resources << /Font << /F1 "
            + PdfWriter::ref(font) + " >> >> /Contents " + PdfWriter::ref(contents);
        if (page.artBox)
            body += " /ArtBox " + rect(*page.artBox);
        if (page.rotation != 0)
            body += " /Rotate " + QByteArray::number(page.rotation);
        writer.set(pageObject, body + " >>");
        writer.setStream(contents, contentStream(codes, lines, height, page.wordGap));
        pageObjects.append(pageObject);
        heights.append(height);
    }
    QByteArray kids;
    for (int page : pageObjects)
        kids += PdfWriter::ref(page) + " ";
    writer.set(pageTree, "<< /Type /Pages /Kids [" + kids + "] /Count "
                             + QByteArray::number(static_cast<int>(pageObjects.size())) + " >>");

    QByteArray catalogBody = "<< /Type /Catalog /Pages " + PdfWriter::ref(pageTree);
    // Without items there is no /Outlines entry at all, and front() and back() below rely on at
    // least one item.
    if (!outline.isEmpty()) {
        const int root = writer.reserve();
        OutlineWriter outlineWriter(writer, pageObjects, heights);
        const QList<int> top = outlineWriter.write(outline, root, outlineDefect, true);
        writer.set(root, "<< /Type /Outlines /First " + PdfWriter::ref(top.front()) + " /Last "
                             + PdfWriter::ref(top.back()) + " /Count "
                             + QByteArray::number(static_cast<int>(top.size())) + " >>");
        catalogBody += " /Outlines " + PdfWriter::ref(root) + " /PageMode /UseOutlines";
    }
    writer.set(catalog, catalogBody + " >>");

    std::optional<int> info;
    // A title that is set but empty still creates the Info dictionary; only when both are unset is
    // /Info left out.
    if (title || author) {
        info = writer.reserve();
        QByteArray body = "<<";
        if (title)
            body += " /Title " + writer.string(*info, *title);
        if (author)
            body += " /Author " + writer.string(*info, *author);
        writer.set(*info, body + " >>");
    }
    return writer.finish(catalog, info);
}

void PdfFixture::writeTo(const QString &path) const
{
    QFile file(path);
    // Built before the file is opened, so a fixture that throws leaves an existing file untouched.
    const QByteArray data = bytes();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        throw std::runtime_error("PdfFixture: cannot write " + path.toStdString());
}

// The separator goes before each word but the first, so nothing trails: word 13 follows a '\n'
// because 12 % 12 is 0. A count of 0 gives an empty text.
QString wordsText(int count, const QString &prefix)
{
    QString text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            text += (i - 1) % 12 == 0 ? u'\n' : u' ';
        text += prefix + QString::number(i);
    }
    return text;
}

} // namespace quarrylume::testing
