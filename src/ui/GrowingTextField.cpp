#include "ui/GrowingTextField.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <algorithm>

namespace quarrylume {

namespace {

// The characters the document keeps as one paragraph break each ("\r\n" is one).
bool isParagraphBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xfdd0) || c == QChar(0xfdd1);
}

// How the document shows a unit of text at its position.
QChar shownAs(const QString &unit)
{
    return isParagraphBreak(unit.front()) ? QChar(QChar::ParagraphSeparator) : unit.front();
}

// The text of the given document characters: a paragraph break the user
// made is a line feed, as in the document's plain text.
QString unitFor(QChar shown)
{
    return shown == QChar::ParagraphSeparator ? QStringLiteral("\n") : QString(shown);
}

} // namespace

GrowingTextField::GrowingTextField(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(3);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
    connect(document(), &QTextDocument::contentsChange, this, &GrowingTextField::contentsChanged);
}

void GrowingTextField::setExactText(const QString &text)
{
    {
        const QScopedValueRollback loading(m_loading, true);
        setPlainText(text);
    }
    m_units.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n' ? 2 : 1;
        m_units.append(text.mid(i, length));
        i += length - 1;
    }
    if (m_units.size() != document()->toRawText().size())
        takeDocumentText(); // the document read it some other way: what it shows is what counts
}

QString GrowingTextField::exactText() const
{
    return m_units.join(QString());
}

void GrowingTextField::contentsChanged(int position, int removed, int added)
{
    if (m_loading)
        return;
    const QString raw = document()->toRawText();
    // A change may name the document's closing paragraph break, which is no text.
    const qsizetype start = std::clamp<qsizetype>(position, 0, m_units.size());
    const qsizetype gone = std::clamp<qsizetype>(removed, 0, m_units.size() - start);
    const qsizetype come = std::clamp<qsizetype>(added, 0, raw.size() - start);
    QStringList replacement;
    for (qsizetype i = 0; i < come; ++i) {
        const QChar shown = raw.at(start + i);
        // A change of format reports its characters as removed and added again.
        const bool kept = i < gone && shownAs(m_units.at(start + i)) == shown;
        replacement.append(kept ? m_units.at(start + i) : unitFor(shown));
    }
    m_units = m_units.mid(0, start) + replacement + m_units.mid(start + gone);
    if (m_units.size() != raw.size())
        takeDocumentText();
}

void GrowingTextField::takeDocumentText()
{
    m_units.clear();
    for (const QChar shown : document()->toRawText())
        m_units.append(unitFor(shown));
}

QSize GrowingTextField::sizeHint() const
{
    const int frame = 2 * frameWidth();
    const int oneLine = fontMetrics().lineSpacing() + 2 * int(document()->documentMargin());
    const int height = std::max(oneLine, int(document()->size().height()));
    return QSize(QTextEdit::sizeHint().width(), height + frame);
}

void GrowingTextField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void GrowingTextField::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    updateGeometry(); // the wrapped height follows the width
}

} // namespace quarrylume
