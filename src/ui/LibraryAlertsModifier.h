#pragma once

#include "library/LibraryViewModel.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace quarrylume {

// The four alerts of a library window, each up while its property of the view
// model holds a value: "Import Complete" (lastImportResult), "Notice"
// (errorMessage), "Retag Complete" (retagResult) and "Remove from Library?"
// (confirmDeletePaper). Closing an alert sets its property back to none.
// One alert is up at a time; when several properties hold values, the first
// of that order comes up first and the next follows once it is closed.
class LibraryAlertsModifier final : public QObject {
    Q_OBJECT
public:
    // The alerts are window-modal over `window`, which also owns this object.
    LibraryAlertsModifier(LibraryViewModel &vm, QWidget *window);

    // The alert that is up, if any.
    QMessageBox *presentedAlert() const { return m_presented; }

    static QString importCompleteMessage(const IndexFilesResponse &result);
    static QString removeConfirmationMessage(const Paper &paper);

private:
    enum class Alert { ImportComplete, Notice, RetagComplete, RemoveFromLibrary, None };

    // Brings up the first alert whose property holds a value, unless one is up;
    // closes the one that is up when its property lost its value.
    void update();
    Alert firstPending() const;
    bool holdsValue(Alert alert) const;
    void clear(Alert alert);
    QMessageBox *present(Alert alert);
    QMessageBox *presentNotice(const QString &title, const QString &message, Alert alert);
    void closed(Alert alert);

    LibraryViewModel &m_vm;
    QPointer<QWidget> m_window;
    QPointer<QMessageBox> m_presented;
    Alert m_presentedAlert = Alert::None;
};

} // namespace quarrylume
