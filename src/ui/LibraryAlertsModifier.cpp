/*
 * Turns four optional properties of the view model into one message box at a time. Each change
 * signal leads to update(), which keeps, dismisses or presents a box by checking the alert in
 * m_presentedAlert against the model's current values. A box that the user closes reports to
 * closed(), which empties the property and looks for the next alert. m_presented and
 * m_presentedAlert belong together and are reset before any call that could lead back into
 * update().
 */
#include "ui/LibraryAlertsModifier.h"

#include "ui/AlertBox.h"

#include <QMessageBox>
#include <QWidget>

namespace quarrylume {

LibraryAlertsModifier::LibraryAlertsModifier(LibraryViewModel &vm, QWidget *window)
    : QObject(window), m_vm(vm), m_window(window)
{
    for (auto changed : {&LibraryViewModel::lastImportResultChanged, &LibraryViewModel::errorMessageChanged,
                         &LibraryViewModel::retagResultChanged, &LibraryViewModel::confirmDeletePaperChanged})
        connect(&m_vm, changed, this, &LibraryAlertsModifier::update);
    // The signals tell only of later changes, so a property that already holds a value is picked
    // up here.
    update();
}

QString LibraryAlertsModifier::importCompleteMessage(const IndexFilesResponse &result)
{
    // With 3 files indexed and 2 errors the text is "3 files successfully indexed.", an empty line
    // and "2 errors occurred."; without errors the second part is left out.
    QString message = tr("%1 files successfully indexed.").arg(QString::number(result.indexed.size()));
    if (!result.errors.isEmpty())
        message += QStringLiteral("\n\n") + tr("%1 errors occurred.").arg(QString::number(result.errors.size()));
    return message;
}

QString LibraryAlertsModifier::removeConfirmationMessage(const Paper &paper)
{
    return tr("This will remove \"%1\" from the library and its index. The PDF file itself will not be deleted.")
        .arg(paper.title);
}

bool LibraryAlertsModifier::holdsValue(Alert alert) const
{
    switch (alert) {
    case Alert::ImportComplete:
        return m_vm.lastImportResult().has_value();
    case Alert::Notice:
        return m_vm.errorMessage().has_value();
    case Alert::RetagComplete:
        return m_vm.retagResult().has_value();
    case Alert::RemoveFromLibrary:
        return m_vm.confirmDeletePaper().has_value();
    case Alert::None:
        break;
    }
    return false;
}

void LibraryAlertsModifier::clear(Alert alert)
{
    switch (alert) {
    case Alert::ImportComplete:
        m_vm.setLastImportResult(std::nullopt);
        break;
    case Alert::Notice:
        m_vm.setErrorMessage(std::nullopt);
        break;
    case Alert::RetagComplete:
        m_vm.setRetagResult(std::nullopt);
        break;
    case Alert::RemoveFromLibrary:
        m_vm.setConfirmDeletePaper(std::nullopt);
        break;
    case Alert::None:
        break;
    }
}

LibraryAlertsModifier::Alert LibraryAlertsModifier::firstPending() const
{
    // The order of this list is the priority: with an error message and a retag result both set,
    // Notice is returned first.
    for (Alert alert : {Alert::ImportComplete, Alert::Notice, Alert::RetagComplete, Alert::RemoveFromLibrary}) {
        if (holdsValue(alert))
            return alert;
    }
    return Alert::None;
}

void LibraryAlertsModifier::update()
{
    if (m_presented) {
        if (holdsValue(m_presentedAlert))
            return;
        // Its property was cleared elsewhere: the alert goes without running a button.
        QMessageBox *gone = m_presented;
        // Both fields are reset before the box closes, so an update() run in the meantime does not
        // take it for one still up.
        m_presented = nullptr;
        m_presentedAlert = Alert::None;
        // Closing a dialog can emit finished; with its connections dropped first, no handler of
        // that signal runs for an alert the user did not answer.
        QObject::disconnect(gone, &QMessageBox::finished, nullptr, nullptr);
        gone->close();
    }
    // Also reached after a dismissal, so another pending alert takes the place of the dismissed
    // one in the same call.
    const Alert next = firstPending();
    if (next == Alert::None || !m_window)
        return;
    m_presentedAlert = next;
    m_presented = present(next);
}

// Reads the alert's property without checking it, so call this only for an alert that holdsValue()
// has just confirmed.
QMessageBox *LibraryAlertsModifier::present(Alert alert)
{
    switch (alert) {
    case Alert::ImportComplete:
        return presentNotice(tr("Import Complete"), importCompleteMessage(*m_vm.lastImportResult()), alert);
    case Alert::Notice:
        return presentNotice(tr("Notice"), *m_vm.errorMessage(), alert);
    case Alert::RetagComplete:
        return presentNotice(tr("Retag Complete"), *m_vm.retagResult(), alert);
    case Alert::RemoveFromLibrary:
        break;
    case Alert::None:
        return nullptr;
    }
    // The action keeps its own copy of the paper, since closing the alert empties
    // confirmDeletePaper.
    const Paper paper = *m_vm.confirmDeletePaper();
    const QPointer<LibraryViewModel> vm(&m_vm);
    auto remove = [vm, paper] {
        if (vm)
            vm->deletePaper(paper); // runs on by itself; failures reach errorMessage
    };
    return openAlert(m_window, tr("Remove from Library?"), removeConfirmationMessage(paper),
                     {{tr("Remove"), QMessageBox::DestructiveRole, remove}, {tr("Cancel"), QMessageBox::RejectRole}},
                     [this, self = QPointer(this), alert] {
                         if (self)
                             closed(alert);
                     });
}

QMessageBox *LibraryAlertsModifier::presentNotice(const QString &title, const QString &message, Alert alert)
{
    return openAlert(m_window, title, message, {{tr("OK"), QMessageBox::AcceptRole}},
                     [this, self = QPointer(this), alert] {
                         if (self)
                             closed(alert);
                     });
}

void LibraryAlertsModifier::closed(Alert alert)
{
    // Reset first, because clear() notifies and can run update() before it returns; that call
    // would otherwise take the closing box for the one on screen.
    m_presented = nullptr;
    m_presentedAlert = Alert::None;
    clear(alert); // notifies, which brings up the next alert
    update(); // in case the property held no value any more
}

} // namespace quarrylume
