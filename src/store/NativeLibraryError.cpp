/*
 * Builds the two errors thrown when a paper cannot be read back after its update, told apart by
 * code.
 */
#include "store/NativeLibraryError.h"

namespace quarrylume {

Error paperNotFoundAfterUpdateError()
{
    return Error(LIBRARY_SERVICE_ERROR_DOMAIN, 1, QStringLiteral("Paper not found after update"));
}

Error paperNotFoundAfterFilepathUpdateError()
{
    return Error(LIBRARY_SERVICE_ERROR_DOMAIN, 2, QStringLiteral("Paper not found after filepath update"));
}

} // namespace quarrylume
