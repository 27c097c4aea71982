/*
 * Builds the dialog once, in its constructor, from an AboutInfo and an icon. plainLabel() makes
 * the text labels and iconPixmap() renders the icon for the screen's pixel ratio; the constructor
 * then styles them and stacks them in one column. The widgets are children of the dialog, so Qt
 * deletes them with it.
 */
#include "app/AboutDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace quarrylume {

namespace {

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Without this, QLabel guesses the format and would render a text that looks like markup as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The icon drawn into the whole 256 by 256 square (transparent without one).
QPixmap iconPixmap(const QIcon &icon, qreal devicePixelRatio)
{
    const int side = AboutDialog::ICON_SIZE;
    // The pixel size grows with the ratio while drawing stays in logical units: at ratio 2 the
    // pixmap has 512 pixels a side, and the painter still sees 256.
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, so it is cleared even when no icon follows.
    pixmap.fill(Qt::transparent);
    if (!icon.isNull()) {
        QPainter painter(&pixmap);
        icon.paint(&painter, QRect(0, 0, side, side));
    }
    return pixmap;
}

} // namespace

AboutDialog::AboutDialog(const AboutInfo &info, const QIcon &icon, QWidget *parent)
    : QDialog(parent), m_icon(new QLabel(this)), m_name(plainLabel(info.name, this)),
      m_version(plainLabel(tr("Version %1 (%2)").arg(info.version, info.build), this)),
      m_credits(plainLabel(info.credits, this))
{
    setWindowTitle(tr("About %1").arg(info.name));
    m_icon->setPixmap(iconPixmap(icon, devicePixelRatioF()));
    m_icon->setFixedSize(ICON_SIZE, ICON_SIZE);

    QFont nameFont = m_name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setBold(true);
    m_name->setFont(nameFont);

    QFont creditsFont = m_credits->font();
    creditsFont.setPointSize(12);
    m_credits->setFont(creditsFont);
    m_credits->setWordWrap(true);
    for (QLabel *secondary : {m_version, m_credits}) {
        QPalette palette = secondary->palette();
        // The placeholder colour comes from the label's own palette, so the dimmer text follows
        // the current theme.
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        secondary->setPalette(palette);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so a click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 16);
    layout->setSpacing(8);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(m_name);
    layout->addWidget(m_version);
    layout->addWidget(m_credits);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // The window keeps to the layout's size hint and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace quarrylume
