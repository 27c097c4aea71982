#pragma once

#include "model/Passage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace quarrylume {

// One paper found by a full-text search, with its passages in row order.
struct SearchResult {
    QString paperId;
    QString title;
    QString filepath;
    QString coverPath;
    QList<Passage> passages;
    double score = 0; // higher is better

    friend bool operator==(const SearchResult &a, const SearchResult &b);

    // Keys "paper_id", "title", "filepath", "cover_path", "passages", "score".
    QByteArray toJson() const;
    static std::optional<SearchResult> fromJson(const QByteArray &json);
};

} // namespace quarrylume
