#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace quarrylume {

// Plain text wrapped at word boundaries onto at most a given number of lines;
// the last line shown ends in an ellipsis when text is left over. Its height
// follows its width. The text is drawn verbatim, never as rich text.
class LineClampedLabel final : public QWidget {
    Q_OBJECT
public:
    LineClampedLabel(int maximumLines, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    void setAlignment(Qt::Alignment alignment);

    // The lines shown at `width`, the last one elided if text was left over.
    QStringList linesFor(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int m_maximumLines;
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

} // namespace quarrylume
