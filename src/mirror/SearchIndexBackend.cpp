/*
 * Defines the back-end interface's virtual destructor out of line.
 */
#include "mirror/SearchIndexBackend.h"

namespace quarrylume {

SearchIndexBackend::~SearchIndexBackend() = default;

} // namespace quarrylume
