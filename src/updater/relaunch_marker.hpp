#pragma once
// The relaunch marker: a file naming the version being installed, written just before the
// installation and read (and deleted) by the next start to tell an update relaunch apart.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace framework {
class App;
}

namespace pellory::updater {

inline constexpr char relaunch_marker_name[] = "relaunch-after-update";
// A version text is short; anything longer is no marker of ours.
inline constexpr std::size_t max_marker_bytes = 4096;

// Unicode White_Space removed from both ends; none when `text` is not valid UTF-8.
std::optional<std::string> trim_marker_text(std::string_view text);

// Whether a marker holding `text` (trimmed) names `running`. Semantic versions compare by
// precedence, so a different spelling of the same version still counts; other texts compare
// exactly.
bool marker_names_version(std::string_view trimmed, std::string_view running);

// Reads, deletes and judges the marker at `path`, with the start-up log records. Only a regular
// file is a marker: anything else there (a folder, a link, a pipe) is reported and left alone.
bool read_relaunch_marker_at(const std::filesystem::path& path, std::string_view running_version);

// $XDG_DATA_HOME/<identifier>/relaunch-after-update; none (with a warning) when there is no
// local data folder.
std::optional<std::filesystem::path> relaunch_marker_path(framework::App& app);

bool read_relaunch_marker(framework::App& app);

}  // namespace pellory::updater
