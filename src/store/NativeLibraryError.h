#pragma once

#include "model/Error.h"

namespace quarrylume {

inline const QString LIBRARY_SERVICE_ERROR_DOMAIN = QStringLiteral("NativeLibraryService");

// Code 1: the paper was gone when re-read after a metadata update.
Error paperNotFoundAfterUpdateError();
// Code 2: the paper was gone when re-read after a file path update.
Error paperNotFoundAfterFilepathUpdateError();

} // namespace quarrylume
