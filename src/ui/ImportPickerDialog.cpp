/*
 * Adapts Qt's own file dialog so that files and folders can be selected together. The constructor
 * switches its views to multiple selection, and accept() reads the selection straight from the
 * list view, falling back to Qt's handling when nothing is selected.
 */
#include "ui/ImportPickerDialog.h"

#include <QAbstractItemView>
#include <QFileSystemModel>
#include <QItemSelectionModel>

#include <algorithm>

namespace quarrylume {

namespace {

// The file list of Qt's dialog; its detail view shares the same selection.
QAbstractItemView *fileList(const QFileDialog &dialog)
{
    return dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
}

} // namespace

ImportPickerDialog::ImportPickerDialog(QWidget *parent) : QFileDialog(parent)
{
    setWindowTitle(QStringLiteral("Import PDFs"));
    // Must precede the view lookup below: the views exist as child widgets only in Qt's own
    // dialog.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setNameFilter(QStringLiteral("PDF files and folders (*.pdf)")); // matched in any case
    for (const QString &name : {QStringLiteral("listView"), QStringLiteral("treeView")}) {
        if (auto *view = findChild<QAbstractItemView *>(name))
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
}

QStringList ImportPickerDialog::selectedInView() const
{
    const QAbstractItemView *view = fileList(*this);
    if (!view || !view->selectionModel())
        return {};
    // One index per row, whatever the number of columns; they come in selection order, hence the
    // sort by row.
    QModelIndexList rows = view->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex &row : rows) {
        const QString path = row.data(QFileSystemModel::FilePathRole).toString();
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

void ImportPickerDialog::accept()
{
    // Qt's dialog would open a selected folder instead of returning it.
    const QStringList selected = selectedInView();
    if (!selected.isEmpty()) {
        m_chosen = selected;
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
    // QFileDialog::accept() may enter a typed folder and stay open, so the result tells whether
    // files were really taken.
    if (result() == QDialog::Accepted)
        m_chosen = selectedFiles();
}

} // namespace quarrylume
