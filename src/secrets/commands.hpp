#pragma once
// The three credential-store commands. Each is called on the thread that delivers the call: it
// takes its arguments there (a missing or mistyped one is refused with the framework's own text)
// and queues the store work behind earlier work on the same key, on the runtime's blocking
// workers; the answer goes back through the call's reply. Nothing here logs the key, the value or
// a stored secret.
#include <functional>
#include <optional>
#include <string>

#include "framework/invoke.hpp"
#include "secrets/keyed_queue.hpp"
#include "secrets/secrets_error.hpp"

namespace pellory::secrets {

// The page commands of this module, for the application's command table.
framework::CommandTable commands();

void secrets_get(framework::Invoke call);
void secrets_set(framework::Invoke call);
void secrets_delete(framework::Invoke call);

// The store operation of one command: JSON on success (a string or null).
using StoreOperation = std::function<Result<nlohmann::json>()>;

// Runs `operation` through `queue` on `executor` and answers `reply`: success as the JSON value,
// an error as its JSON object {"kind", "message"}. An operation that throws answers kind "failed" with
// "the secrets task failed: {what}".
void run_queued(KeyedQueue& queue, const std::string& key, KeyedQueue::Executor executor, StoreOperation operation,
                framework::Reply reply);

}  // namespace pellory::secrets
