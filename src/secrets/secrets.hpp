#pragma once
// Managed state: where the credential-store commands keep their entries, and the per-key order
// in which their store work runs.
#include <memory>
#include <string_view>

#include "names/identifier.hpp"
#include "secrets/keyed_queue.hpp"

namespace pellory::secrets {

inline constexpr std::string_view service_name = names::secret_service;

struct Secrets {
  std::string_view service = service_name;
  std::shared_ptr<KeyedQueue> queue = std::make_shared<KeyedQueue>();
};

}  // namespace pellory::secrets
