#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quarrylume {

// An alert that asks for one line of text: a title, a message, a name field
// and two buttons. The accept button is the default one (Return), Cancel is
// the Escape button. It is window-modal over its parent's window, opened with
// open(), and deletes itself once closed.
class TextFieldAlert final : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString message;
        QString prompt; // the field's placeholder
        QString acceptButton;
    };

    TextFieldAlert(QWidget *parent, const Texts &texts, const QString &initialText);

    // The message under the title, e.g. when it names what the field changes.
    void setMessage(const QString &message);

    QString text() const;
    // Shows `text` in the field unless it already holds it.
    void setText(const QString &text);

    QLineEdit *field() const { return m_field; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Opens it window-modal and returns at once.
    void present();

Q_SIGNALS:
    // The user changed the field's text.
    void textEdited(const QString &text);

private:
    QLabel *m_message;
    QLineEdit *m_field;
    QPushButton *m_accept;
    QPushButton *m_cancel;
};

} // namespace quarrylume
