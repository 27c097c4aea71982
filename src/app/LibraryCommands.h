#pragma once

#include "library/LibraryViewModel.h"

#include <QAction>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

namespace quarrylume {

// The library menu commands. They act on the view model of the library window
// that has focus (none when a reader or nothing has focus); their enabling
// follows that view model's import and re-tag state.
class LibraryCommands final : public QObject {
    Q_OBJECT
public:
    // `openLibrary` opens a new library window.
    LibraryCommands(std::function<void()> openLibrary, QObject *parent = nullptr);

    QAction *library() const { return m_library; }
    QAction *findInLibrary() const { return m_find; }
    QAction *importPDFs() const { return m_import; }
    QAction *retagLibrary() const { return m_retag; }

    LibraryViewModel *focusedViewModel() const { return m_vm; }
    void setFocusedViewModel(LibraryViewModel *vm);

private:
    void requestSearchFocus();
    void focusedViewModelAction(const std::function<void(LibraryViewModel &)> &action);
    void updateEnabling();

    QAction *m_library;
    QAction *m_find;
    QAction *m_import;
    QAction *m_retag;
    QPointer<LibraryViewModel> m_vm;
    QList<QMetaObject::Connection> m_vmConnections;
};

} // namespace quarrylume
