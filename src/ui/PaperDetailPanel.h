#pragma once

#include "model/Paper.h"
#include "ui/DetailPanelServices.h"

#include <QWidget>

namespace quarrylume {

class DetailsView;
class LibraryViewModel;
class PaperHeader;

// The library window's inspector while a paper is selected: the header over
// the details. The window hands it each new value of the selected paper; the
// same panel, with what is typed into its fields, shows every paper.
class PaperDetailPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int MINIMUM_WIDTH = 260;
    static constexpr int IDEAL_WIDTH = 300;

    PaperDetailPanel(LibraryViewModel &vm, const Paper &paper, DetailPanelServices services,
                     QWidget *parent = nullptr);

    void setPaper(const Paper &paper);
    const Paper &paper() const { return m_paper; }

    QSize sizeHint() const override;

private:
    Paper m_paper;
    PaperHeader *m_header;
    DetailsView *m_details;
};

} // namespace quarrylume
