/*
 * Reads the machine policy and decides whether it turns updates off. read_update_policy loads the
 * file and leaves the verdict to policy_disables_updates, which works on text alone; whatever
 * cannot be read or understood leaves updates on.
 */
#include "updater/policy.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "framework/log.hpp"
#include "names/log_targets.hpp"

namespace pellory::updater {

std::filesystem::path policy_file_path() {
#ifdef PELLORY_TEST_BUILD
  if (const char* overridden = std::getenv("PELLORY_TEST_POLICY_FILE"); overridden && *overridden) return overridden;
#endif
  return "/etc/pellory/policy.json";
}

bool policy_disables_updates(std::string_view document) {
  // With exceptions turned off, malformed text comes back as a discarded value instead of
  // throwing.
  auto json = nlohmann::json::parse(document, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return false;
  auto value = json.find(policy_value_name);
  if (value == json.end() || !value->is_number_integer()) return false;
  // Parsed non-negative integers are stored as unsigned, so 4294967295 passes here and 4294967296
  // does not, while -1 takes the signed path below. 1.0 is a float and was already turned away.
  if (value->is_number_unsigned()) {
    auto n = value->get<std::uint64_t>();
    return n != 0 && n <= 0xFFFFFFFFull;
  }
  auto n = value->get<std::int64_t>();
  return n > 0 && n <= 0xFFFFFFFFll;
}

bool read_update_policy(const std::filesystem::path& file) {
  auto log = framework::logger(log_targets::updater);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    // Saved at once, because later calls may overwrite errno.
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR)
      log->warn("could not read the update policy {}: {}", file.string(), std::strerror(error));
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    log->warn("could not read the update policy {}: read error", file.string());
    return false;
  }
  if (!policy_disables_updates(text.str())) return false;
  log->info("updates: turned off by the organization ({}: {})", file.string(), policy_value_name);
  return true;
}

}  // namespace pellory::updater
