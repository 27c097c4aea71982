/*
 * Turns a PDF's linked outline dictionaries into a tree of OutlineItem values. read() finds the
 * outline root, and readLevel() follows the Next links of one level, calling itself for the First
 * child of each item. The set of visited object numbers spans the whole walk, so an indirect item
 * linked from two levels is taken only once.
 */
#include "pdf/OutlineReader.h"

#include "model/Error.h"

#include <cmath>

namespace quarrylume::pdf {

QList<OutlineItem> OutlineReader::read()
{
    pdf_obj *root = nullptr;
    pdf_obj *first = nullptr;
    engine::guarded(m_ctx, [&] {
        root = pdf_dict_getp(m_ctx, pdf_trailer(m_ctx, m_doc), "Root/Outlines");
        first = pdf_dict_get(m_ctx, root, PDF_NAME(First));
    });
    // Marks the root as visited, so an item that links back to it ends its list.
    m_visited.insert(pdf_to_num(m_ctx, root));
    return readLevel(first, 1);
}

QList<OutlineItem> OutlineReader::readLevel(pdf_obj *first, int depth)
{
    QList<OutlineItem> items;
    for (pdf_obj *node = first; isDictionary(node); node = entry(node, PDF_NAME(Next))) {
        const int number = pdf_to_num(m_ctx, node); // 0 for a direct dictionary, which cannot recur
        if (number != 0) {
            if (m_visited.contains(number))
                break;
            // Marked before descending, so a child that points to its own ancestor is caught. With
            // links 5, 6, 5 the list ends after two items.
            m_visited.insert(number);
        }
        OutlineItem item{label(node), destination(node), {}};
        // The top level is depth 1, so items at depth 64 are kept but get no children.
        if (depth < OUTLINE_DEPTH_LIMIT)
            item.children = readLevel(entry(node, PDF_NAME(First)), depth + 1);
        items.append(std::move(item));
    }
    return items;
}

pdf_obj *OutlineReader::entry(pdf_obj *dict, pdf_obj *key) const
{
    pdf_obj *value = nullptr;
    engine::guarded(m_ctx, [&] { value = pdf_dict_get(m_ctx, dict, key); });
    return value;
}

bool OutlineReader::isDictionary(pdf_obj *obj) const
{
    bool result = false;
    engine::guarded(m_ctx, [&] { result = obj && pdf_is_dict(m_ctx, obj); });
    return result;
}

std::optional<QString> OutlineReader::label(pdf_obj *item) const
{
    const char *title = nullptr;
    engine::guarded(m_ctx, [&] {
        pdf_obj *value = pdf_dict_get(m_ctx, item, PDF_NAME(Title));
        if (pdf_is_string(m_ctx, value))
            title = pdf_to_text_string(m_ctx, value);
    });
    if (!title)
        return std::nullopt;
    return QString::fromUtf8(title);
}

// A destination that cannot be resolved (a damaged or external link) leaves
// the item without one, as an item without a destination would be.
std::optional<Destination> OutlineReader::destination(pdf_obj *item) const
{
    // Stays -1 when there is no link or an external one, which the check below turns into no
    // destination.
    int page = -1;
    fz_link_dest target{};
    try {
        engine::guarded(m_ctx, [&] {
            char *uri = nullptr;
            // Keeps the value of `uri` reliable after a longjmp, so that the right pointer is
            // freed.
            fz_var(uri);
            if (pdf_obj *dest = pdf_dict_get(m_ctx, item, PDF_NAME(Dest)))
                uri = pdf_parse_link_dest(m_ctx, m_doc, dest);
            else if (pdf_obj *action = pdf_dict_get(m_ctx, item, PDF_NAME(A)))
                uri = pdf_parse_link_action(m_ctx, m_doc, action, -1);
            if (!uri)
                return;
            fz_try(m_ctx)
            {
                if (!fz_is_external_link(m_ctx, uri)) {
                    target = fz_resolve_link_dest(m_ctx, &m_doc->super, uri);
                    page = fz_page_number_from_location(m_ctx, &m_doc->super, target.loc);
                }
            }
            fz_always(m_ctx) { fz_free(m_ctx, uri); }
            // Passes the failure on to guarded() once `uri` is freed.
            fz_catch(m_ctx) { fz_rethrow(m_ctx); }
        });
    } catch (const Error &) {
        return std::nullopt;
    }
    if (page < 0)
        return std::nullopt;
    Destination destination{page, std::nullopt};
    const bool pointed = target.type == FZ_LINK_DEST_XYZ || target.type == FZ_LINK_DEST_FIT_R;
    // A coordinate the file leaves open is NaN in MuPDF; the point is set only when both are
    // known.
    if (pointed && std::isfinite(target.x) && std::isfinite(target.y))
        destination.point = QPointF(target.x, target.y);
    return destination;
}

} // namespace quarrylume::pdf
