#pragma once

#include "ui/FileActions.h"

class QThreadPool;

namespace quarrylume {

class NativeLibraryService;
class WindowOpener;

// What the detail panel works through besides its window's view model.
struct DetailPanelServices {
    const NativeLibraryService &library; // reads the shown paper's bookmarks
    QThreadPool &pool; // where those reads run
    WindowOpener &windows; // opens a reader at a bookmark
    FileActions files{}; // opens and reveals the paper's file
};

} // namespace quarrylume
