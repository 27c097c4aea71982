/*
 * Switches one widget between two states by hiding and showing its children, since a layout skips
 * hidden ones. The description label serves both states, as the progress label or as the
 * explanation. No separate state is stored: showsProgress() and title() read it back from what is
 * hidden. The constructor selects neither state, so a caller picks one with showProgress() or
 * showUnavailable().
 */
#include "ui/PaperGridPlaceholder.h"

#include "ui/BusyIndicator.h"
#include "ui/DocumentSymbol.h"
#include "ui/ViewStyle.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quarrylume {

// A document under a magnifying glass, in the secondary text colour.
class PlaceholderSymbol final : public QWidget {
public:
    explicit PlaceholderSymbol(QWidget *parent) : QWidget(parent) { setFixedSize(56, 56); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = palette().color(QPalette::PlaceholderText);
        paintDocumentSymbol(painter, QRectF(4, 2, 36, 44), color);
        painter.setPen(QPen(color, 3.5, Qt::SolidLine, Qt::RoundCap));
        // Filled with the window colour, the lens covers the part of the document behind it.
        painter.setBrush(palette().color(QPalette::Window));
        const QRectF lens(26, 26, 20, 20);
        painter.drawEllipse(lens);
        // The lens has radius 10, so its edge on the diagonal is about 7.1 from the centre each
        // way; the handle starts just outside, at 7.5.
        painter.drawLine(lens.center() + QPointF(7.5, 7.5), QPointF(53, 53));
    }
};

PaperGridPlaceholder::PaperGridPlaceholder(QWidget *parent)
    : QWidget(parent), m_progress(new BusyIndicator(28, this)), m_symbol(new PlaceholderSymbol(this)),
      m_title(new QLabel(this)), m_description(new QLabel(this))
{
    for (QLabel *label : {m_title, m_description}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
    }
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    viewstyle::makeSecondary(*m_description);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, TOP_SPACE, 20, 20);
    layout->setSpacing(8);
    layout->addWidget(m_progress, 0, Qt::AlignHCenter);
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    // Takes up the spare height, so that the content stays at the top.
    layout->addStretch(1);
}

void PaperGridPlaceholder::showProgress(const QString &label)
{
    m_progress->show();
    m_symbol->hide();
    m_title->hide();
    m_description->setText(label);
}

void PaperGridPlaceholder::showUnavailable(const QString &title, const QString &description)
{
    m_progress->hide();
    m_symbol->show();
    m_title->show();
    m_title->setText(title);
    m_description->setText(description);
}

bool PaperGridPlaceholder::showsProgress() const
{
    // isHidden() tells what was chosen here even while the placeholder itself is not on screen;
    // isVisible() would then be false.
    return !m_progress->isHidden();
}

QString PaperGridPlaceholder::title() const
{
    return m_title->isHidden() ? QString() : m_title->text();
}

QString PaperGridPlaceholder::description() const
{
    return m_description->text();
}

} // namespace quarrylume
