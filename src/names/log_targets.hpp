#pragma once
// The log targets of the shell, one per module; log lines and tests that read them use these.
namespace pellory::log_targets {

inline constexpr char app[] = "pellory_desktop_lib";
inline constexpr char shell[] = "pellory_desktop_lib::shell";
inline constexpr char tray[] = "pellory_desktop_lib::tray";
inline constexpr char deep_link[] = "pellory_desktop_lib::deep_link";
inline constexpr char updater[] = "pellory_desktop_lib::updater";

}  // namespace pellory::log_targets
