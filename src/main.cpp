/*
 * Hands control to the shell for good; start_shell does not return.
 */
#include "lib/start.hpp"

int main() { pellory::lib::start_shell(); }
