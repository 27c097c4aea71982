#pragma once

#include "reader/PDFOpenRequest.h"

namespace quarrylume {

// Opens the application's windows. The views ask for windows through this
// interface; the application object implements it, tests record the calls.
class WindowOpener {
public:
    virtual ~WindowOpener() = default;
    // A new reader window for one request.
    virtual void openReader(const PDFOpenRequest &request) = 0;
    // A new library window.
    virtual void openLibrary() = 0;
};

} // namespace quarrylume
