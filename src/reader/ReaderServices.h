#pragma once

#include <QThreadPool>

namespace quarrylume {

class NativeLibraryService;
class NativeSearchService;
class SessionManager;

// What a reader controller works through. Everything must outlive the
// controller and every task it started; the pool runs the service calls.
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
