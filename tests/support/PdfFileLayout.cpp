/*
 * Builds a small PDF from object bodies numbered from 1, noting each object's byte offset for the
 * cross-reference table.
 */
#include "support/PdfFileLayout.h"

namespace quarrylume::testing {

QByteArray pdfReference(int number)
{
    return QByteArray::number(number) + " 0 R";
}

QByteArray pdfFile(const std::vector<QByteArray> &bodies, const QByteArray &trailerEntries)
{
    // The bytes above 127 mark the file as binary.
    QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<qsizetype> offsets;
    for (size_t i = 0; i < bodies.size(); ++i) {
        offsets.push_back(out.size());
        out += QByteArray::number(static_cast<int>(i + 1)) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Counts object 0 as well: three bodies give 4.
    const QByteArray size = QByteArray::number(static_cast<int>(bodies.size() + 1));
    out += "xref\n0 " + size + "\n0000000000 65535 f \n";
    // Each entry must fill 20 bytes, hence the space before the newline; the first object starts
    // at 0000000015.
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + size + trailerEntries + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace quarrylume::testing
