#pragma once

#include "model/LatestRequest.h"
#include "model/Paper.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QThreadPool;
class QVBoxLayout;

namespace quarrylume {

class LibraryViewModel;
class NativeLibraryService;
class WindowOpener;

// The bookmarks of the shown paper, as the view model holds them. Loads them
// off the GUI thread whenever another paper is shown and whenever a reader
// saves a bookmark of this paper; only the answer of the newest load is used.
class BookmarksTab final : public QWidget {
    Q_OBJECT
public:
    BookmarksTab(LibraryViewModel &vm, const NativeLibraryService &library, QThreadPool &pool, WindowOpener &windows,
                 const Paper &paper, QWidget *parent = nullptr);

    // Reloads only when the paper's id differs from the shown one.
    void setPaper(const Paper &paper);

    // Fetches the shown paper's bookmarks into the view model; a failure
    // leaves an empty list and no message.
    QCoro::Task<> loadBookmarks();

private:
    void bookmarkChanged();
    void showBookmarks();
    void deleteBookmark(const QString &bookmarkId);

    QPointer<LibraryViewModel> m_vm;
    const NativeLibraryService &m_library;
    QThreadPool &m_pool;
    WindowOpener &m_windows;
    Paper m_paper;
    LatestRequest m_loads;
    QLabel *m_emptyText;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
};

} // namespace quarrylume
