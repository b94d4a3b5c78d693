#pragma once
// The credential-store client on the Secret Service (libsecret): one item per key, found by the
// attributes service = the service name and account = the key. Every call blocks on D-Bus, so
// call these from blocking worker threads only.
#include <optional>
#include <string>
#include <string_view>

#include "secrets/secrets_error.hpp"

namespace pellory::secrets {

// The three operations of the commands, each with the key rule, the one-time store set-up and,
// for writes, the value rules applied in order before the store is touched.
Result<std::optional<std::string>> read_secret_blocking(std::string_view service, std::string_view key);
Result<void> write_secret_blocking(std::string_view service, std::string_view key, std::string_view value);
Result<void> delete_secret_blocking(std::string_view service, std::string_view key);

}  // namespace pellory::secrets
