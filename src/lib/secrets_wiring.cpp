#include "lib/commands.hpp"
#include "secrets/commands.hpp"

namespace pellory::lib {

// Where the credential-store module plugs its three command bodies into the dispatcher.
SecretsCommands secrets_commands() { return {secrets::secrets_get, secrets::secrets_set, secrets::secrets_delete}; }

}  // namespace pellory::lib
