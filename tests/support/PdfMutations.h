#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Broken, truncated, encrypted and strange PDF files made deterministically in
// code, for robustness tests (and as seeds for fuzzing). The same call always
// gives the same bytes.
namespace quarrylume::testing {

struct PdfVariant {
    QString name;     // unique within one list, usable as a file name stem
    QByteArray bytes; // the file's content (empty for a directory)
    bool directory = false; // not a file: a directory that carries a PDF's name

    // Writes the file (or makes the directory) at `path`; the parent folder
    // must exist. Throws std::runtime_error on failure.
    void writeTo(const QString &path) const;
};

// Valid documents: with a cross-reference table, text pages with Info
// entries, an outline, RC4 encryption with an empty user password, and
// Flate-compressed content streams; and one whose objects are packed in an
// object stream behind a cross-reference stream.
QList<PdfVariant> validSeedPdfs();

// Damaged forms of one valid document (one of validSeedPdfs() or any file
// written like them): truncated at several points; bytes flipped (single bytes
// and short bursts) in its cross-reference table or stream, in its stream data
// and in its trailer; plus a few targeted trailer and stream-length
// lies. Names are "<valid name>-<kind>-<n>".
QList<PdfVariant> mutatedVariants(const PdfVariant &valid);

// Structurally strange files: cyclic outlines (a child pointing at an
// ancestor, a /Next loop), a 10,000-deep outline (indirect items and nested
// direct dictionaries), page trees that loop (a kid that is the root, a kid
// whose kids lead back up, a first kid that is the root), a first page that is
// a missing object, a page tree claiming 2,147,483,647 pages, a
// negative page count, encryption with a user password, zero bytes, plain
// text, and a directory named x.pdf.
QList<PdfVariant> strangePdfVariants();

// validSeedPdfs(), the mutatedVariants() of each, then strangePdfVariants().
QList<PdfVariant> allPdfVariants();

// The hand-written strange files on their own, for tests that need one.
QByteArray deepOutlinePdf(int depth, bool directItems);
QByteArray loopingPageTreePdf(bool kidIsRoot);
QByteArray pageCountClaimPdf(qint64 claimedCount);

} // namespace quarrylume::testing
