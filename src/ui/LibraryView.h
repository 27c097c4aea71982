#pragma once

#include "ui/PaperGridArea.h"

#include <QCoroTask>

#include <optional>

namespace quarrylume {

// The library window's main area outside a search: the papers of the current
// sidebar item, narrowed by the query's field filters, as cards; "Loading
// library…" while a load has nothing to show yet, and "No Matches" or
// "No Papers" for an empty list. A click selects a card, a click beside the
// cards clears the selection, a double click opens the paper in a reader, and
// the view scrolls to the paper the view model names in `scrollToId`.
class LibraryView final : public PaperGridArea {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds SCROLL_REQUEST_LIFETIME{1000};

    LibraryView(LibraryViewModel &vm, WindowOpener &opener, CoverCache *covers = nullptr, QWidget *parent = nullptr);

    void openReader(const Paper &paper);

protected:
    void openCard(int row) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void updateContent();
    void scrollToTarget(const std::optional<QString> &paperId);
    QCoro::Task<> clearScrollRequestLater();
};

} // namespace quarrylume
