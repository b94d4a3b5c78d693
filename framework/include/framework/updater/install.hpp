#pragma once
// Replacing the running program's file with a downloaded one and starting it again.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "framework/result.hpp"

namespace framework::updater {

// The path the running executable was started from (read when the program loads); an error when
// no program file is there any more.
Result<std::filesystem::path> running_executable();

// Writes `bytes` to a new file beside `target`, makes it executable, syncs it and renames it
// over `target`, so the target is at every moment either the old file or the whole new one.
Result<void> replace_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// Starts `program` with `argv` (argv[0] first; passed as an array, never through a shell) once
// this process has ended, so that the new process does not find this one still holding its
// single-instance name. The caller ends the process after this returns.
Result<void> start_after_exit(const std::filesystem::path& program, const std::vector<std::string>& argv);

}  // namespace framework::updater
