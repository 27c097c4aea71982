/*
 * Sets a cover beside the title, authors and year, and fills them all in one place, setPaper(),
 * which the constructor calls last and which can be called again for another paper.
 * loadCoverImage() returns the picture from the paper's file or a drawn symbol, and CoverView fits
 * it to its frame when painting. Authors and year drop out of the layout when the paper has none.
 */
#include "ui/PaperHeader.h"

#include "ui/DocumentSymbol.h"
#include "ui/LineClampedLabel.h"
#include "ui/ViewStyle.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quarrylume {

// The cover, scaled to fit its frame and clipped to rounded corners.
class CoverView final : public QWidget {
public:
    explicit CoverView(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(PaperHeader::COVER_SIZE);
        // The effect makes its shadow from the painted pixels, so it follows the rounded corners,
        // and transparent parts cast none. The widget takes ownership of it.
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(3 * 2); // the effect's radius spans the whole blur
        shadow->setOffset(0, 0);
        shadow->setColor(QColor(0, 0, 0, qRound(0.33 * 255)));
        setGraphicsEffect(shadow);
    }

    void setImage(const QPixmap &image)
    {
        m_image = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath corners;
        corners.addRoundedRect(QRectF(rect()), 6, 6);
        painter.setClipPath(corners);
        // Keeps the proportions: an image of 600 by 800 in a frame of, say, 90 by 100 becomes 75
        // by 100 and is centred, with the sides left empty. The clip follows the frame, not the
        // image.
        const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), fitted);
        target.moveCenter(rect().center());
        painter.drawPixmap(target, m_image);
    }

private:
    QPixmap m_image;
};

namespace {

LineClampedLabel *clampedLabel(int lines, const QFont &font, QWidget *parent)
{
    auto *label = new LineClampedLabel(lines, parent);
    label->setFont(font);
    return label;
}

} // namespace

PaperHeader::PaperHeader(const Paper &paper, QWidget *parent)
    : QWidget(parent), m_title(clampedLabel(3, viewstyle::headline(), this)),
      m_authors(clampedLabel(2, viewstyle::subheadline(), this)), m_year(new QLabel(this)),
      m_cover(new CoverView(this))
{
    m_title->setObjectName(QStringLiteral("headerTitle"));
    m_authors->setObjectName(QStringLiteral("headerAuthors"));
    m_year->setObjectName(QStringLiteral("headerYear"));
    m_cover->setObjectName(QStringLiteral("headerCover"));
    viewstyle::makeSecondary(*m_authors);
    m_year->setTextFormat(Qt::PlainText);
    m_year->setFont(viewstyle::caption());
    viewstyle::makeSecondary(*m_year);

    auto *text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(4);
    text->addWidget(m_title);
    text->addWidget(m_authors);
    text->addWidget(m_year);
    // Keeps the texts at the top when the cover is taller.
    text->addStretch(1);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_cover, 0, Qt::AlignTop);
    row->addLayout(text, 1);

    setPaper(paper);
}

void PaperHeader::setPaper(const Paper &paper)
{
    m_cover->setImage(loadCoverImage(paper));
    m_title->setText(paper.title);
    m_authors->setText(paper.authors);
    // Hidden, an empty label takes neither height nor spacing.
    m_authors->setVisible(!paper.authors.isEmpty());
    m_year->setText(paper.year ? QString::number(*paper.year) : QString());
    m_year->setVisible(paper.year.has_value());
}

QPixmap PaperHeader::loadCoverImage(const Paper &paper)
{
    QPixmap cover;
    // An empty path and a file that cannot be loaded both lead to the symbol.
    if (!paper.coverPath.isEmpty() && cover.load(paper.coverPath))
        return cover;
    // The same document symbol as the grid's cards, drawn on every desktop.
    QPixmap symbol(COVER_SIZE);
    // A new pixmap has undefined content until it is filled.
    symbol.fill(Qt::transparent);
    QPainter painter(&symbol);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = QApplication::palette().color(QPalette::WindowText);
    colour.setAlphaF(0.5f);
    paintDocumentSymbol(painter, QRectF(QPointF(), QSizeF(COVER_SIZE)).adjusted(16, 24, -16, -24), colour);
    return symbol;
}

} // namespace quarrylume
