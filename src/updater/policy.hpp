#pragma once
// The machine policy that can turn updates off: a root-owned JSON file whose "DisableUpdates"
// member follows the rules of an unsigned 32-bit policy value.
#include <filesystem>
#include <string_view>

namespace pellory::updater {

inline constexpr char policy_value_name[] = "DisableUpdates";

// The file read at start-up. Only a test build may point it elsewhere (PELLORY_TEST_POLICY_FILE).
std::filesystem::path policy_file_path();

// True when the document's value disables updates: an integer from 1 to 4,294,967,295. Zero,
// another JSON type, a negative or larger number, a missing member or a document that is not
// a JSON object leave updates on.
bool policy_disables_updates(std::string_view document);

// Reads the policy file. A missing file is silent; any other read failure logs a warning.
// A disabling value logs the "turned off by the organization" record.
bool read_update_policy(const std::filesystem::path& file);

}  // namespace pellory::updater
