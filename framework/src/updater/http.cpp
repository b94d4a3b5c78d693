/*
 * Downloads an https address into memory within limits on size, time and redirects. One curl
 * handle serves the whole request, and a loop performs one transfer per hop while on_data collects
 * the body in a Sink. Failures inside the loop are stored and leave by break, so the handle is
 * released in one place before the result is returned.
 */
#include "framework/updater/http.hpp"

#include <curl/curl.h>

#include <chrono>
#include <mutex>
#include <optional>

namespace framework::updater {
namespace {

struct Sink {
  std::vector<std::uint8_t> bytes;
  std::uint64_t max_bytes = 0;
  bool too_large = false;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  // A body of exactly max_bytes still fits. Returning 0 for a non-empty chunk makes curl report a
  // write error, and the flag lets the caller tell this from other failures.
  if (sink->bytes.size() + n > sink->max_bytes) {
    sink->too_large = true;
    return 0;  // ends the transfer
  }
  sink->bytes.insert(sink->bytes.end(), data, data + n);
  return n;
}

// Guarded by a once flag because requests may start on several threads.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Result<std::vector<std::uint8_t>> https_get(const std::string& url, const FetchLimits& limits) {
  if (!url.starts_with("https://")) return make_error(ErrorKind::http, "only https addresses are allowed: " + url);
  global_init();
  CURL* curl = curl_easy_init();
  if (!curl) return make_error(ErrorKind::http, "could not start an HTTPS request");
  Sink sink;
  sink.max_bytes = limits.max_bytes;
  char message[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  // Redirects are followed here, hop by hop, so that each target is checked before it is asked.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!limits.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, limits.ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect_timeout.count()));
  // Gives up when the speed stays below one byte per second for the whole stall time.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall_time.count()));
  // Refuses early when the server announces its size; on_data covers bodies of unannounced length.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Statuses of 400 and above come back as a curl error, so they never reach the redirect check.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  if (!limits.user_agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, limits.user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

  // The overall limit covers every hop together.
  const auto deadline = std::chrono::steady_clock::now() + limits.total_timeout;
  std::string current = url;
  std::optional<Error> failure;
  for (long hops = 0;; ++hops) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Zero must stop here too, since curl takes a timeout of 0 as no limit.
    if (left.count() <= 0) {
      failure = make_error(ErrorKind::http, current + ": the request took longer than " +
                                                std::to_string(limits.total_timeout.count()) + " s");
      break;
    }
    curl_easy_setopt(curl, CURLOPT_URL, current.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    message[0] = '\0';
    // Drops the body of the redirect before this hop, so that just the final response is returned.
    sink.bytes.clear();
    const CURLcode code = curl_easy_perform(curl);
    if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED) {
      failure =
          make_error(ErrorKind::http, "the download is larger than " + std::to_string(limits.max_bytes) + " bytes");
      break;
    }
    if (code != CURLE_OK) {
      failure = make_error(ErrorKind::http, current + ": " + (message[0] ? message : curl_easy_strerror(code)));
      break;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    if (status < 300 || status >= 400 || !location) break;
    // Copied because the pointer belongs to the curl handle. Curl has already resolved a relative
    // location into a full address.
    const std::string target = location;
    if (!target.starts_with("https://")) {
      failure = make_error(ErrorKind::http,
                           current + ": refused a redirect to " + target + ": only https addresses are allowed");
      break;
    }
    // At this point hops is the number of redirects already followed. With a maximum of 2, the
    // redirects met at hops 0 and 1 are followed and the one at hops 2 is refused.
    if (hops >= limits.max_redirects) {
      failure = make_error(ErrorKind::http, url + ": more than " + std::to_string(limits.max_redirects) + " redirects");
      break;
    }
    current = target;
  }
  curl_easy_cleanup(curl);
  if (failure) return *std::move(failure);
  return std::move(sink.bytes);
}

}  // namespace framework::updater
