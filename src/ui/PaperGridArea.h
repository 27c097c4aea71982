#pragma once

#include "library/LibraryViewModel.h"
#include "model/Paper.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace quarrylume {

class CoverCache;
class PaperGridPlaceholder;
class PaperGridView;
class PaperListModel;
class WindowOpener;

// The main area of a library window: a grid of paper cards or, instead, a
// placeholder. It keeps the selected card marked, selects a card on a click,
// offers the card's context menu and leaves opening to the concrete view.
class PaperGridArea : public QWidget {
    Q_OBJECT
public:
    ~PaperGridArea() override;

    PaperGridView &grid() const { return *m_grid; }
    PaperGridPlaceholder &placeholder() const { return *m_placeholder; }
    PaperListModel &paperModel() const { return *m_model; }
    bool showsGrid() const;

protected:
    // `covers` may be shared by the views of a window; without one the area
    // keeps its own.
    PaperGridArea(LibraryViewModel &vm, WindowOpener &opener, CoverCache *covers, bool withPassages,
                  QWidget *parent);

    LibraryViewModel &vm() const { return *m_vm; }
    WindowOpener &opener() const { return m_opener; }
    void showGrid();
    void showPlaceholder();

    virtual void openCard(int row) = 0;

private:
    void selectCard(const QString &paperId);
    void showCardMenu(const QString &paperId, const QPoint &globalPos);

    QPointer<LibraryViewModel> m_vm;
    WindowOpener &m_opener;
    CoverCache *m_covers;
    PaperListModel *m_model;
    PaperGridView *m_grid;
    PaperGridPlaceholder *m_placeholder;
    QStackedLayout *m_stack;
};

} // namespace quarrylume
