#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

namespace quarrylume {

// Lines its items up left to right at their size hints and wraps onto a new
// row when the next item would pass the width; the same spacing separates
// items and rows. An item wider than the width stands alone on its row and
// overflows. Its height follows its width (height-for-width).
class FlowLayout final : public QLayout {
public:
    // The width sized for when a parent asks for a size hint without a width.
    static constexpr int UNCONSTRAINED_WIDTH = 240;

    struct Arrangement {
        QList<QRect> frames; // one per item, relative to the layout's top left
        QSize size; // always as wide as the width given
    };

    explicit FlowLayout(int spacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    // Where items of `sizes` go in `width`.
    static Arrangement arrange(int width, int spacing, const QList<QSize> &sizes);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Arrangement of the shown items in `width` of content.
    Arrangement arrangeItems(int width) const;
    QList<QLayoutItem *> shownItems() const;

    QList<QLayoutItem *> m_items;
};

} // namespace quarrylume
