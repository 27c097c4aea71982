#pragma once

namespace quarrylume {

// The application's id: its desktop entry, icon and session-bus name.
inline constexpr auto APPLICATION_ID = "org.quarrylume.Quarrylume";

} // namespace quarrylume
