#pragma once

namespace quarrylume {

class QuarrylumeApp;

// Hooks through which the tests of the whole program watch and hold it; each
// does nothing unless its environment variable is set.
namespace testhooks {

// QUARRYLUME_TEST_HOLD_QUIT names a FIFO: the quit stops there, once the
// windows have gone and before the work drains, until the test writes to it
// or closes it. (Opening it for writing tells the test that the quit is there.)
constexpr auto HOLD_QUIT_VARIABLE = "QUARRYLUME_TEST_HOLD_QUIT";
void holdQuit();

// QUARRYLUME_TEST_WINDOW_LOG names a file that is replaced, each time a window
// of `app` opens or goes, by one line per shown top-level window: "library",
// "reader " and the reader's file URL, or "window " and its class.
constexpr auto WINDOW_LOG_VARIABLE = "QUARRYLUME_TEST_WINDOW_LOG";
void logWindows(QuarrylumeApp &app);

} // namespace testhooks

} // namespace quarrylume
