#pragma once

#include "model/Paper.h"

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace quarrylume {

class CoverView;
class LineClampedLabel;

// The top of the detail panel: the paper's cover beside its title, authors
// and year.
class PaperHeader final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize COVER_SIZE{80, 110};

    explicit PaperHeader(const Paper &paper, QWidget *parent = nullptr);

    void setPaper(const Paper &paper);

    // The cover file's image; a drawn document symbol when it cannot be read.
    static QPixmap loadCoverImage(const Paper &paper);

private:
    LineClampedLabel *m_title;
    LineClampedLabel *m_authors;
    QLabel *m_year;
    CoverView *m_cover;
};

} // namespace quarrylume
