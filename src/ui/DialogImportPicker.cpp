/*
 * Shows the picker dialog and suspends the coroutine until the dialog finishes, then turns the
 * outcome into paths; a cancelled or empty choice gives nullopt.
 */
#include "ui/DialogImportPicker.h"

#include "ui/ImportPickerDialog.h"

#include <QCoroSignal>

namespace quarrylume {

DialogImportPicker::DialogImportPicker(QWidget *parent) : m_parent(parent) {}

QCoro::Task<std::optional<QStringList>> DialogImportPicker::choose()
{
    const QPointer<ImportPickerDialog> dialog = new ImportPickerDialog(m_parent);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    auto closing = qCoro(dialog.data(), &QDialog::finished);
    const int result = co_await closing;
    // The parent may have destroyed its child dialog while the coroutine was suspended.
    if (!dialog)
        co_return std::nullopt;
    const QStringList chosen = dialog->chosenPaths();
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen;
}

} // namespace quarrylume
