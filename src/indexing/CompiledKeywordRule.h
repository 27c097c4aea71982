#pragma once

#include "indexing/IcuRegex.h"

#include <QString>

#include <vector>

namespace quarrylume {

// One row of the keyword table, compiled: whole-word, case-insensitive
// expressions in keyword order. Shared read-only by every thread.
struct CompiledKeywordRule {
    QString tagName;
    std::vector<regex::Pattern> expressions;
};

} // namespace quarrylume
