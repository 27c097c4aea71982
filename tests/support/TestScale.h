#pragma once

// How often the heavy tests repeat their work, and on how many files. Under a
// sanitizer every call and child process runs 10 to 20 times slower, and
// repeating a case there finds nothing the first few rounds did not: those
// builds keep every kind of case and repeat each less.
namespace quarrylume::testing {

#ifdef QUARRYLUME_SANITIZED_BUILD
inline constexpr bool SANITIZED_BUILD = true;
#else
inline constexpr bool SANITIZED_BUILD = false;
#endif

constexpr int scaleForBuild(int plain, int sanitized)
{
    return SANITIZED_BUILD ? sanitized : plain;
}

} // namespace quarrylume::testing
