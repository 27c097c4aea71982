#pragma once

#include "ui/WindowOpener.h"

#include <QList>

namespace quarrylume::testing {

// Keeps the windows the views ask for instead of opening them.
class RecordingWindowOpener final : public WindowOpener {
public:
    void openReader(const PDFOpenRequest &request) override { readers.append(request); }
    void openLibrary() override { ++libraries; }

    QList<PDFOpenRequest> readers;
    int libraries = 0;
};

} // namespace quarrylume::testing
