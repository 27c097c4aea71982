#pragma once

#include "model/Paper.h"

#include <QMimeData>
#include <QString>

#include <memory>
#include <optional>

namespace quarrylume {

// A dragged paper travels as its JSON form under this type.
inline const QString PAPER_MIME_TYPE = QStringLiteral("application/x-quarrylume-paper+json");

std::unique_ptr<QMimeData> makePaperMimeData(const Paper &paper);
// The dragged paper; none when the data holds no paper or it does not decode.
std::optional<Paper> paperFromMimeData(const QMimeData *data);

} // namespace quarrylume
