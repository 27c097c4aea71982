#pragma once

#include "library/LibraryViewModel.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUrl>

class QCheckBox;
class QFontMetrics;
class QLabel;
class QListWidget;
class QPushButton;

namespace quarrylume {


// The import review sheet: the new PDFs an import found, each with a check
// box, all chosen whenever the sheet opens; "Import Selected" closes the sheet
// and imports the chosen files, "Cancel" (or Escape) closes it and imports
// nothing. The sheet presents itself, window-modal over `window`, while the
// view model's `showImportPicker` is true, and clears the flag when it closes.
class ImportPickerView final : public QDialog {
    Q_OBJECT
public:
    static constexpr int WIDTH = 550;
    static constexpr int HEIGHT = 450;

    ImportPickerView(LibraryViewModel &vm, QWidget *window);

    const QSet<QUrl> &selected() const { return m_selected; }
    // The row's file is chosen, or no longer chosen.
    void toggleRow(const QUrl &url);
    void setAllSelected(bool on);
    bool allSelected() const;
    void confirmImport();

    // The folder of the file, its start elided to fit `width`.
    static QString elidedFolder(const QUrl &url, const QFontMetrics &metrics, int width);

private:
    void presentOrDismiss();
    void rebuildRows();
    void updateSelectionState();

    QPointer<LibraryViewModel> m_vm;
    QSet<QUrl> m_selected;
    QCheckBox *m_selectAll;
    QListWidget *m_rows;
    QLabel *m_count;
    QPushButton *m_cancel;
    QPushButton *m_import;
};

} // namespace quarrylume
