#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace quarrylume {

class LibraryViewModel;

// The search field of a library window. Its text is the view model's
// queryText, written on every edit; the window reacts to the changes, so the
// field starts no search of its own, not even on Return. A clear button shows
// while the text is not empty. A search focus request of the view model
// focuses the field.
class SearchBar final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool isFocused READ isFocused WRITE setFocused NOTIFY focusedChanged)
public:
    explicit SearchBar(LibraryViewModel &vm, QWidget *parent = nullptr);

    // Whether the field has the keyboard focus; setting it focuses or
    // unfocuses the field.
    bool isFocused() const;
    void setFocused(bool focused);

    // The clear button: empties the query.
    void clearQuery();

    QLineEdit *field() const { return m_field; }
    QToolButton *clearButton() const { return m_clear; }

Q_SIGNALS:
    void focusedChanged(bool focused);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showQueryText();

    LibraryViewModel &m_vm;
    QLineEdit *m_field;
    QToolButton *m_clear;
};

} // namespace quarrylume
