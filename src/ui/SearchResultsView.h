#pragma once

#include "model/SearchResult.h"
#include "reader/PDFOpenRequest.h"
#include "ui/PaperGridArea.h"

#include <QList>

namespace quarrylume {

// The library window's main area during a full-text search: the ranked
// results within the current sidebar list and the field filters, each as a
// card with its best passage; "Searching…" while a search runs, and a
// "no results" notice naming the free text when nothing was found. A click
// selects, a double click opens a reader at the passage, with the search run
// there and the passage highlighted.
class SearchResultsView final : public PaperGridArea {
    Q_OBJECT
public:
    SearchResultsView(LibraryViewModel &vm, WindowOpener &opener, CoverCache *covers = nullptr,
                      QWidget *parent = nullptr);

    void openResult(const SearchResult &result);
    // The reader request for a result, with `queryText` as the search field's text.
    static PDFOpenRequest requestFor(const SearchResult &result, const QString &queryText);
    // The passage as the text to highlight: without "..." marks, trimmed.
    static QString highlightText(QString passage);

protected:
    void openCard(int row) override;

private:
    void updateContent();

    QList<SearchResult> m_results; // in the order of the model's rows
};

} // namespace quarrylume
