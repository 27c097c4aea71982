#pragma once

#include <QThreadPool>

namespace quarrylume {

class NativeLibraryService;
class NativeSearchService;
class SessionManager;

// What a reader controller works through. Everything must outlive the
// controller and every task it started; the pool runs the service calls
// (searches in the paper, bookmark reads and writes). Documents are opened and
// laid out on each window's own page renderer thread, never here, so a long
// file opening in one window does not hold up another window's search.
struct ReaderServices {
    static constexpr int READER_THREADS = 2;

    const NativeLibraryService &library;
    const NativeSearchService &search;
    SessionManager &session;
    QThreadPool &pool;

    // The process-wide instances (the first use opens the library database).
    static ReaderServices shared();
};

} // namespace quarrylume
