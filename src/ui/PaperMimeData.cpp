/*
 * Packs a paper into mime data as JSON and reads it back, giving none for null data or data
 * without that format.
 */
#include "ui/PaperMimeData.h"

namespace quarrylume {

std::unique_ptr<QMimeData> makePaperMimeData(const Paper &paper)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(PAPER_MIME_TYPE, paper.toJson());
    return data;
}

std::optional<Paper> paperFromMimeData(const QMimeData *data)
{
    if (data == nullptr || !data->hasFormat(PAPER_MIME_TYPE))
        return std::nullopt;
    return Paper::fromJson(data->data(PAPER_MIME_TYPE));
}

} // namespace quarrylume
