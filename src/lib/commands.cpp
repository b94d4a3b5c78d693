/*
 * Joins the command tables of the deep-link, shell and secrets modules into one, and in test
 * builds adds a probe command. That probe is also reported by unpublished_commands, so both
 * functions must change together when such a command is added or removed.
 */
#include "lib/commands.hpp"

#include <nlohmann/json.hpp>

#include "deep_link/inbox.hpp"
#include "framework/app.hpp"
#include "secrets/commands.hpp"
#include "shell/sync_state.hpp"

namespace pellory::lib {
namespace {

#ifdef PELLORY_TEST_BUILD
constexpr char unpublished_probe[] = "unpublished_probe";

// Wired like any command, but named in no permission set.
framework::CommandTable test_build_commands() {
  return {{unpublished_probe, framework::CommandThread::main,
           [](framework::Invoke& call) { call.reply.resolve("the unpublished command ran"); }}};
}
#endif

void append(framework::CommandTable& to, framework::CommandTable from) {
  // `from` is taken by value, so its entries can be moved out.
  for (auto& command : from) to.push_back(std::move(command));
}

}  // namespace

framework::CommandTable app_commands() {
  framework::CommandTable table;
  append(table, deep_link::commands());
  append(table, shell::commands());
  append(table, secrets::commands());
#ifdef PELLORY_TEST_BUILD
  append(table, test_build_commands());
#endif
  return table;
}

std::vector<std::string> unpublished_commands() {
#ifdef PELLORY_TEST_BUILD
  return {unpublished_probe};
#else
  return {};
#endif
}

}  // namespace pellory::lib
