#pragma once

// Internal to the pdf layer.

#include "pdf/Engine.h"
#include "pdf/Outline.h"

#include <QSet>

namespace quarrylume::pdf {

// Reads a PDF's outline tree from its objects, walking /First and /Next with
// a depth limit and a set of visited objects, so a cyclic or absurdly deep
// outline in a damaged file still ends.
class OutlineReader {
public:
    OutlineReader(fz_context *ctx, pdf_document *doc) : m_ctx(ctx), m_doc(doc) {}

    QList<OutlineItem> read();

private:
    QList<OutlineItem> readLevel(pdf_obj *first, int depth);
    pdf_obj *entry(pdf_obj *dict, pdf_obj *key) const;
    bool isDictionary(pdf_obj *obj) const;
    std::optional<QString> label(pdf_obj *item) const;
    std::optional<Destination> destination(pdf_obj *item) const;

    fz_context *m_ctx;
    pdf_document *m_doc;
    QSet<int> m_visited; // object numbers of the items read so far
};

} // namespace quarrylume::pdf
