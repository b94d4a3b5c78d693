#pragma once
// HTTPS-only GET for the update feed and packages: every hop of a redirect must be HTTPS, the
// peer's certificate and host name are checked against the system CA store, and the request has
// a connect timeout, an overall timeout, a stall limit and a size cap.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/result.hpp"

namespace framework::updater {

struct FetchLimits {
  std::chrono::seconds connect_timeout{15};
  std::chrono::seconds total_timeout{600};
  std::chrono::seconds stall_time{30};  // fewer than 1 byte/s for this long ends the request
  std::uint64_t max_bytes = 512ull * 1024 * 1024;
  long max_redirects = 5;
  std::string ca_file;  // empty: the system CA store
  std::string user_agent;
};

Result<std::vector<std::uint8_t>> https_get(const std::string& url, const FetchLimits& limits);

}  // namespace framework::updater
