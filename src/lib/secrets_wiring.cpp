#include "lib/commands.hpp"

namespace pellory::lib {

// Where the credential-store module plugs its three command bodies into the dispatcher.
// Until it does, the three names stay unhandled ("Command … not found").
SecretsCommands secrets_commands() { return {}; }

}  // namespace pellory::lib
