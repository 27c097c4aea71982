/*
 * Creates the library menu actions and directs them to one view model, held in m_vm.
 * setFocusedViewModel() replaces it and moves the signal connections along, and updateEnabling()
 * works out the enabled states afresh after each change. Find, import and re-tag do nothing
 * without a view model; opening a library needs none and calls the given callback.
 */
#include "app/LibraryCommands.h"

namespace quarrylume {

namespace {

QAction *makeAction(const QString &text, const QKeySequence &shortcut, QObject *parent)
{
    auto *action = new QAction(text, parent);
    action->setShortcut(shortcut);
    return action;
}

} // namespace

LibraryCommands::LibraryCommands(std::function<void()> openLibrary, QObject *parent)
    : QObject(parent), m_library(makeAction(tr("Library"), QKeySequence(Qt::CTRL | Qt::Key_L), this)),
      m_find(makeAction(tr("Find in Library"), QKeySequence(Qt::CTRL | Qt::Key_F), this)),
      m_import(makeAction(tr("Import PDFs…"), QKeySequence(Qt::CTRL | Qt::Key_I), this)),
      m_retag(makeAction(tr("Retag Library…"), QKeySequence(), this))
{
    // The callback is called without a test, so it must not be empty.
    connect(m_library, &QAction::triggered, this, [openLibrary = std::move(openLibrary)] { openLibrary(); });
    connect(m_find, &QAction::triggered, this, &LibraryCommands::requestSearchFocus);
    connect(m_import, &QAction::triggered, this, [this] {
        focusedViewModelAction([](LibraryViewModel &vm) { vm.openImportPanel(); });
    });
    connect(m_retag, &QAction::triggered, this,
            [this] { focusedViewModelAction([](LibraryViewModel &vm) { vm.startRetag(); }); });
    // There is no view model yet, so only the Library action starts enabled.
    updateEnabling();
}

void LibraryCommands::setFocusedViewModel(LibraryViewModel *vm)
{
    if (m_vm == vm)
        return;
    // Connections to the previous view model must go: its destruction would otherwise run the
    // handler below and clear m_vm while it points to the new one.
    for (const QMetaObject::Connection &connection : std::as_const(m_vmConnections))
        disconnect(connection);
    m_vmConnections.clear();
    m_vm = vm;
    if (vm) {
        m_vmConnections = {
            connect(vm, &LibraryViewModel::isImportingChanged, this, &LibraryCommands::updateEnabling),
            connect(vm, &LibraryViewModel::isRetaggingChanged, this, &LibraryCommands::updateEnabling),
            connect(vm, &QObject::destroyed, this,
                    [this] {
                        m_vm = nullptr;
                        m_vmConnections.clear();
                        // The signal comes from ~QObject, when the view model's own part is
                        // already gone; with m_vm null, this disables the actions without calling
                        // into it.
                        updateEnabling();
                    }),
        };
    }
    updateEnabling();
}

void LibraryCommands::requestSearchFocus()
{
    // The request is a counter, so asking twice in a row still gives a new value each time, such
    // as 3 and then 4.
    if (m_vm)
        m_vm->setSearchFocusRequest(m_vm->searchFocusRequest() + 1);
}

void LibraryCommands::focusedViewModelAction(const std::function<void(LibraryViewModel &)> &action)
{
    if (m_vm)
        action(*m_vm);
}

void LibraryCommands::updateEnabling()
{
    m_library->setEnabled(true);
    m_find->setEnabled(m_vm != nullptr);
    // The null test comes first, so isImporting() is asked only of an existing view model.
    m_import->setEnabled(m_vm && !m_vm->isImporting());
    m_retag->setEnabled(m_vm && !m_vm->isRetagging());
}

} // namespace quarrylume
