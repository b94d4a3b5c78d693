#pragma once
// Managed state: deep-link records waiting for the page in the main window to subscribe.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/app.hpp"
#include "framework/result.hpp"

#include "deep_link/link.hpp"

namespace pellory::deep_link {

inline constexpr std::size_t inbox_capacity = 32;

class Inbox {
 public:
  struct Accepted {
    DeepLinkRecord record;
    bool emit_now;  // true: the page listens, send it; false: it was queued
  };

  // Numbers the link and, in the same critical section, either hands it back for emission
  // (ready) or queues it, dropping the oldest record when the queue is full.
  Accepted accept(CheckedLink link);

  // The page subscribed: sets ready and returns the queued records, oldest first, emptying the queue.
  std::vector<DeepLinkRecord> take_when_ready();

  // As above when `document` is the one the main window shows; from a page it has replaced,
  // whose request was still on its way, none: readiness and the queue stay as they are.
  std::optional<std::vector<DeepLinkRecord>> take_when_ready(std::string_view document);

  // The main window started loading a page; links queue until it asks again.
  void reset_ready();

  // The main window shows a new document; links queue until that document asks.
  void shown(std::string document);

  bool ready() const;
  std::size_t queued() const;

 private:
  mutable std::mutex mutex_;
  std::deque<DeepLinkRecord> queue_;
  std::uint64_t next_id_ = 0;
  bool ready_ = false;
  std::string shown_;  // the main window's document
};

// The answer of `deep_link_ready` from `document`: the queued records' JSON objects, oldest
// first, as one array; an error for a document the main window no longer shows. (Empty: no
// document has been shown, as for an application without windows.)
framework::Result<nlohmann::ordered_json> deep_link_ready(Inbox& inbox, std::string_view document = {});

// The page commands of this module: `deep_link_ready`, answered on the main thread.
framework::CommandTable commands();

}  // namespace pellory::deep_link
