/*
 * Builds a centred column once, in the constructor: an icon if the theme has one, the title, an
 * optional description, then a stretch that pushes them to the top. The texts are also stored as
 * given, so the accessors never read the labels.
 */
#include "reader/ReaderPlaceholder.h"

#include "reader/ThemeIcon.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace quarrylume {

ReaderPlaceholder::ReaderPlaceholder(const QStringList &iconNames, const QString &title,
                                     const std::optional<QString> &description, QWidget *parent)
    : QWidget(parent), m_title(title), m_description(description)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 24, 12, 12);
    layout->setSpacing(6);

    const QIcon icon = themeIcon(iconNames);
    // Without a matching theme icon no label is added, so no blank row takes up spacing above the
    // title.
    if (!icon.isNull()) {
        auto *image = new QLabel(this);
        image->setPixmap(icon.pixmap(28, 28, QIcon::Disabled));
        image->setAlignment(Qt::AlignHCenter);
        layout->addWidget(image);
    }

    auto *heading = new QLabel(title, this);
    // Markup in a title is shown literally instead of being rendered as rich text.
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignHCenter);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    layout->addWidget(heading);

    // Tests presence, not content: an empty string still adds a label.
    if (description) {
        auto *text = new QLabel(*description, this);
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignHCenter);
        text->setWordWrap(true);
        text->setObjectName(QStringLiteral("placeholderDescription"));
        QFont small = text->font();
        // Relative to the label's own font: 10 pt becomes 9 pt.
        small.setPointSizeF(small.pointSizeF() * 0.9);
        text->setFont(small);
        text->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(text);
    }
    // Sits at the top of the tab area.
    layout->addStretch(1);
}

} // namespace quarrylume
