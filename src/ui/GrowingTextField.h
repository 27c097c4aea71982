#pragma once

#include <QStringList>
#include <QTextEdit>

namespace quarrylume {

// A text field that wraps its text and grows to show all of it. Return
// inserts no line break: a field, not an editor.
//
// It gives back exactly the text it was given, as far as the user left it:
// the document behind a QTextEdit turns U+00A0 into a space and every kind of
// line break into its own paragraph break on the way out, so the field keeps
// the original characters of every position the user did not touch.
class GrowingTextField final : public QTextEdit {
public:
    explicit GrowingTextField(QWidget *parent = nullptr);

    void setExactText(const QString &text);
    QString exactText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void contentsChanged(int position, int removed, int added);
    void takeDocumentText();

    // One entry per position of the document: the text it stands for.
    QStringList m_units;
    bool m_loading = false;
};

} // namespace quarrylume
