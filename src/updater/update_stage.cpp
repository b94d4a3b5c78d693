#include "updater/update_stage.hpp"

namespace pellory::updater {

namespace {

template <class... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

}  // namespace

std::string update_menu_label(const UpdateStage& stage) {
  return std::visit(
      Overloaded{
          [](const Idle&) -> std::string { return "Check for Updates\u2026"; },
          [](const Checking&) -> std::string { return "Checking for Updates\u2026"; },
          [](const Downloading& s) { return "Downloading Pellory " + s.version + "\u2026"; },
          [](const ReadyToRestart& s) { return "Restart to Update to " + s.version + "\u2026"; },
          [](const Installing& s) { return "Installing Pellory " + s.version + "\u2026"; },
          [](const ManagedByOrganization&) -> std::string { return "Updates Managed by Your Organization"; },
          [](const ManagedByPackageManager&) -> std::string { return "Updates Come from Your Package Manager"; },
      },
      stage);
}

bool update_menu_enabled(const UpdateStage& stage) {
  return std::holds_alternative<Idle>(stage) || std::holds_alternative<ReadyToRestart>(stage);
}

std::optional<std::string> stage_version(const UpdateStage& stage) {
  if (const auto* s = std::get_if<Downloading>(&stage)) return s->version;
  if (const auto* s = std::get_if<ReadyToRestart>(&stage)) return s->version;
  if (const auto* s = std::get_if<Installing>(&stage)) return s->version;
  return std::nullopt;
}

}  // namespace pellory::updater
