#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStyledItemDelegate>

namespace quarrylume {

// The texts of one sidebar row (a search hit, a bookmark), stacked with 4 px between them.
struct SidebarRowText {
    enum class Style {
        Caption,       // the row's main text
        CaptionMedium, // a label above it
        CaptionItalic, // quoted text
        Secondary,     // small and dimmed, e.g. "Page 3"
    };
    QString text;
    Style style = Style::Caption;
    int maxLines = 1; // longer text ends in an ellipsis; 0 wraps it onto as many lines as it takes
};
using SidebarRowTexts = QList<SidebarRowText>;

// Draws rows whose model gives SidebarRowTexts under ROW_TEXTS_ROLE.
class SidebarRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int ROW_TEXTS_ROLE = Qt::UserRole + 100;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QFont fontFor(const QFont &base, SidebarRowText::Style style);
};

} // namespace quarrylume

Q_DECLARE_METATYPE(quarrylume::SidebarRowTexts)
