#pragma once
// The shell's entry: assembles the application and runs its event loop.

namespace pellory::lib {

// Never returns: the process ends when the application exits. Every failure on the way ends the
// process too.
[[noreturn]] void start_shell();

}  // namespace pellory::lib
