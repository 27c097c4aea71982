/*
 * Builds a dialog that asks for one line of text under a title and a message. The caller connects
 * to its signals, then calls present(), which returns at once; the outcome arrives as accepted or
 * rejected. User edits are reported through textEdited, while setText() changes the field
 * silently.
 */
#include "ui/TextFieldAlert.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quarrylume {

namespace {

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Messages can contain tag names, which must be shown literally and not as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The parent is the whole window and not the widget passed in, so the dialog can outlive that
// widget.
TextFieldAlert::TextFieldAlert(QWidget *parent, const Texts &texts, const QString &initialText)
    : QDialog(parent ? parent->window() : nullptr)
    , m_message(plainLabel(texts.message, this))
    , m_field(new QLineEdit(initialText, this))
{
    // The dialog is deleted after it closes, so callers must not keep a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(texts.title);

    QLabel *title = plainLabel(texts.title, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_field->setPlaceholderText(texts.prompt);
    m_field->setMinimumWidth(280);
    // Typing replaces the initial text at once.
    m_field->selectAll();

    auto *buttons = new QDialogButtonBox(this);
    m_accept = buttons->addButton(texts.acceptButton, QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_cancel->setText(tr("Cancel"));
    m_accept->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_field, &QLineEdit::textEdited, this, &TextFieldAlert::textEdited);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_message);
    layout->addWidget(m_field);
    layout->addWidget(buttons);
    // The dialog follows its size hint, so it resizes when setMessage() brings a longer or shorter
    // text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TextFieldAlert::setMessage(const QString &message)
{
    m_message->setText(message);
}

QString TextFieldAlert::text() const
{
    return m_field->text();
}

void TextFieldAlert::setText(const QString &text)
{
    // Setting an equal text would still move the cursor to the end and drop the undo history.
    if (m_field->text() != text)
        m_field->setText(text);
}

void TextFieldAlert::present()
{
    open();
    m_field->setFocus(Qt::OtherFocusReason);
}

} // namespace quarrylume
