#pragma once

#include <QFileDialog>
#include <QStringList>

namespace quarrylume {

// The "Import PDFs" dialog: chooses PDF files and folders together, several at
// once. The desktop's own file dialog chooses either files or folders, so this
// is Qt's own dialog, with folders kept as choices instead of being opened.
class ImportPickerDialog final : public QFileDialog {
    Q_OBJECT
public:
    explicit ImportPickerDialog(QWidget *parent = nullptr);

    // The files and folders chosen, in the order shown; empty until accepted.
    const QStringList &chosenPaths() const { return m_chosen; }

    // Takes the selected files and folders. With nothing selected, a typed
    // folder is opened and typed files are taken, as in any file dialog.
    void accept() override;

private:
    QStringList selectedInView() const;

    QStringList m_chosen;
};

} // namespace quarrylume
