/*
 * Slides a floating box in and out at the bottom of its parent and fills it with the state of an
 * import or a re-tag. The base class owns the position: setWanted starts the slide, while place
 * re-centres the box after a content change or a parent resize, seen through an event filter. Both
 * depend on m_wanted, which also decides whether the box hides after a slide. The panels listen to
 * the view model, refresh their texts in showState, which ends with place, and pass the running
 * flag to setWanted.
 */
#include "ui/ProgressOverlay.h"

#include "library/LibraryViewModel.h"
#include "ui/AccentColor.h"
#include "ui/ViewStyle.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace quarrylume {

namespace {

constexpr int PROGRESS_STEPS = 1000;

// One line of text, its start elided so that the end (a file name) stays visible.
class HeadElidedLabel final : public QLabel {
public:
    using QLabel::QLabel;
    // There is no minimum width, so a long file name cannot force the layout wider than the box.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        // text() keeps the full string; the cut is made anew at each paint for the current width.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideLeft, contentsRect().width());
        painter.drawText(contentsRect(), int(Qt::AlignLeft | Qt::AlignVCenter), shown);
    }
};

QString countText(qint64 count, qint64 total)
{
    return ProgressOverlay::tr("%1 / %2").arg(QString::number(count), QString::number(total));
}

int barValue(double progress)
{
    // Out-of-range progress is clamped first; 0.4567 gives 456.7, which rounds to step 457.
    return int(std::lround(std::clamp(progress, 0.0, 1.0) * PROGRESS_STEPS));
}

} // namespace

// The parent must not be null: its events are filtered and its size sets the position. The box
// stays hidden until setWanted(true).
ProgressOverlay::ProgressOverlay(QWidget *parent) : QWidget(parent), m_slide(new QPropertyAnimation(this, "pos", this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(WIDTH);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 51));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 5);
    setGraphicsEffect(shadow);
    m_slide->setDuration(350);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // The same animation serves both directions, so the box hides only if it is unwanted when the
    // slide ends.
    connect(m_slide, &QPropertyAnimation::finished, this, [this] {
        if (!m_wanted)
            hide();
    });
    parent->installEventFilter(this);
    hide();
}

QPoint ProgressOverlay::restingPlace() const
{
    const QWidget *host = parentWidget();
    // In a 1000 by 700 parent, a box 90 high rests at x (1000 - 320) / 2 = 340 and y 700 - 90 - 40
    // = 570.
    return {(host->width() - width()) / 2, host->height() - height() - BOTTOM_GAP};
}

void ProgressOverlay::place()
{
    adjustSize();
    // A running slide sets pos itself and would overwrite a move made here.
    if (m_slide->state() != QAbstractAnimation::Running && m_wanted)
        move(restingPlace());
}

void ProgressOverlay::setWanted(bool wanted)
{
    // Repeated notifications with the same flag must not restart the slide.
    if (m_wanted == wanted)
        return;
    m_wanted = wanted;
    // The height has to be settled first, as the resting place depends on it.
    adjustSize();
    const QPoint resting = restingPlace();
    // With its top at the parent's height, the box lies wholly below the visible area.
    const QPoint away(resting.x(), parentWidget()->height());
    m_slide->stop();
    // Sliding out starts from the current position, so a box caught halfway in turns back without
    // a jump.
    m_slide->setStartValue(wanted ? away : pos());
    m_slide->setEndValue(wanted ? resting : away);
    if (wanted) {
        // Moving before showing keeps the box from flashing up at its former place.
        move(away);
        show();
        raise();
    }
    m_slide->start();
}

bool ProgressOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The resize is only observed here; the base call lets the parent handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void ProgressOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // Half a pixel of inset centres the 1-pixel outline on whole pixels and keeps it inside the
    // widget.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.94);
    painter.fillPath(box, fill);
    painter.setPen(QPen(viewstyle::secondary(*this, 0.2), 1));
    painter.drawPath(box);
}

QLabel *ProgressOverlay::captionLabel(QWidget *parent, const QFont &font)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    viewstyle::makeSecondary(*label);
    return label;
}

QLabel *ProgressOverlay::headlineLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(viewstyle::headline());
    return label;
}

QProgressBar *ProgressOverlay::progressBar(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, PROGRESS_STEPS);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    return bar;
}

ImportProgressPanel::ImportProgressPanel(LibraryViewModel &vm, QWidget *parent)
    : ProgressOverlay(parent), m_vm(&vm), m_count(captionLabel(this, viewstyle::caption())),
      m_estimate(captionLabel(this, viewstyle::caption2())),
      m_bar(progressBar(this)), m_status(new HeadElidedLabel(this)), m_cancel(new QPushButton(tr("Cancel"), this))
{
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(viewstyle::caption());
    viewstyle::makeSecondary(*m_status);
    // The width hint is ignored, so the status takes whatever Cancel leaves in the row.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_cancel->setFlat(true);
    m_cancel->setFont(viewstyle::caption());
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0 2px; }")
                                .arg(QColor(ACCENT_COLOR).name()));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_vm)
            m_vm->cancelImport();
    });

    auto *counts = new QVBoxLayout;
    counts->setSpacing(2);
    counts->addWidget(m_count, 0, Qt::AlignRight);
    counts->addWidget(m_estimate, 0, Qt::AlignRight);
    auto *top = new QHBoxLayout;
    top->addWidget(headlineLabel(tr("Indexing Library..."), this));
    top->addStretch();
    top->addLayout(counts);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_cancel);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(8);
    rows->addLayout(top);
    rows->addWidget(m_bar);
    rows->addLayout(bottom);

    // The loop needs these signals to share one member pointer type.
    for (auto signal : {&LibraryViewModel::importingCountChanged, &LibraryViewModel::importingTotalChanged,
                        &LibraryViewModel::importTimeEstimateChanged, &LibraryViewModel::importProgressChanged,
                        &LibraryViewModel::importStatusChanged, &LibraryViewModel::isCancellingImportChanged})
        connect(&vm, signal, this, &ImportProgressPanel::showState);
    connect(&vm, &LibraryViewModel::isImportingChanged, this, [this] {
        // Texts come first so that setWanted measures the box with its current content.
        showState();
        setWanted(m_vm && m_vm->isImporting());
    });
    showState();
    setWanted(vm.isImporting());
}

void ImportProgressPanel::showState()
{
    if (!m_vm)
        return;
    m_count->setText(countText(m_vm->importingCount(), m_vm->importingTotal()));
    m_estimate->setText(m_vm->importTimeEstimate());
    // A hidden estimate takes no space in the layout, so the box height can change here; the final
    // place() adjusts for that.
    m_estimate->setVisible(!m_vm->importTimeEstimate().isEmpty());
    m_bar->setValue(barValue(m_vm->importProgress()));
    m_status->setText(m_vm->isCancellingImport() ? tr("Stopping...") : m_vm->importStatus());
    m_status->QWidget::update();
    m_cancel->setVisible(!m_vm->isCancellingImport());
    place();
}

RetagProgressPanel::RetagProgressPanel(LibraryViewModel &vm, QWidget *parent)
    : ProgressOverlay(parent), m_vm(&vm), m_count(captionLabel(this, viewstyle::caption())), m_bar(progressBar(this))
{
    auto *top = new QHBoxLayout;
    top->addWidget(headlineLabel(tr("Retagging Library..."), this));
    top->addStretch();
    top->addWidget(m_count);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(8);
    rows->addLayout(top);
    rows->addWidget(m_bar);

    for (auto signal : {&LibraryViewModel::retagCountChanged, &LibraryViewModel::retagTotalChanged,
                        &LibraryViewModel::retagProgressChanged})
        connect(&vm, signal, this, &RetagProgressPanel::showState);
    connect(&vm, &LibraryViewModel::isRetaggingChanged, this, [this] {
        showState();
        setWanted(m_vm && m_vm->isRetagging());
    });
    // A re-tag already running when the panel is built is picked up here, without waiting for the
    // next signal.
    showState();
    setWanted(vm.isRetagging());
}

void RetagProgressPanel::showState()
{
    if (!m_vm)
        return;
    m_count->setText(countText(m_vm->retagCount(), m_vm->retagTotal()));
    m_bar->setValue(barValue(m_vm->retagProgress()));
    place();
}

} // namespace quarrylume
