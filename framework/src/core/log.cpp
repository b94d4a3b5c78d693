/*
 * Gives out named loggers that all write through one shared distributing sink. Because loggers
 * hold that sink and not the outputs behind it, configure_logging can swap the outputs later and
 * loggers already handed out follow. One mutex guards the registry's map, level, file path and
 * framework target. Until configured, lines go to stdout at info level; the plugin configures
 * logging at init and flushes it at exit.
 */
#include "framework/log.hpp"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <cctype>
#include <mutex>
#include <system_error>

#include "framework/plugin.hpp"

namespace framework {
namespace {

// Writes the level in capitals ("INFO", "WARN", …).
class UpperLevelFlag final : public spdlog::custom_flag_formatter {
 public:
  // The names are indexed by spdlog's numeric level, so their order must follow its enum, from
  // trace at 0 to off at 6.
  void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
    static constexpr const char* names[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "CRITICAL", "OFF"};
    std::string_view name = names[static_cast<int>(msg.level)];
    dest.append(name.data(), name.data() + name.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<UpperLevelFlag>(); }
};

std::unique_ptr<spdlog::formatter> make_formatter() {
  auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
  // The flag must be added before set_pattern, which compiles the pattern and looks up '*' at that
  // point. The literal Z in the pattern holds only because the formatter works in UTC.
  formatter->add_flag<UpperLevelFlag>('*');
  formatter->set_pattern("%Y-%m-%dT%H:%M:%S.%fZ[%n][%*] %v");
  return formatter;
}

struct Registry {
  std::mutex mutex;
  std::shared_ptr<spdlog::sinks::dist_sink_mt> outputs;
  std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
  spdlog::level::level_enum level = spdlog::level::info;
  std::filesystem::path file;
  std::string framework_target = "framework";

  Registry() : outputs(std::make_shared<spdlog::sinks::dist_sink_mt>()) {
    auto out = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    out->set_formatter(make_formatter());
    outputs->add_sink(out);
  }
};

Registry& registry() {
  static Registry* instance = new Registry();  // never destroyed: loggers outlive statics
  return *instance;
}

}  // namespace

std::shared_ptr<spdlog::logger> logger(std::string_view target) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  if (auto it = reg.loggers.find(target); it != reg.loggers.end()) return it->second;
  auto created = std::make_shared<spdlog::logger>(std::string(target), reg.outputs);
  created->set_level(reg.level);
  // Lines at info and above are flushed at once; debug and trace lines may stay buffered until a
  // later flush.
  created->flush_on(spdlog::level::info);
  reg.loggers.emplace(std::string(target), created);
  return created;
}

std::shared_ptr<spdlog::logger> framework_logger() {
  std::string target;
  {
    // The lock ends with this block because logger() takes the same mutex, which is not recursive;
    // holding it across that call would deadlock.
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    target = reg.framework_target;
  }
  return logger(target);
}

void set_framework_log_target(std::string_view target) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  reg.framework_target = std::string(target);
}

Result<void> configure_logging(const LogSettings& settings) {
  std::error_code ec;
  std::filesystem::create_directories(settings.directory, ec);
  if (ec)
    return make_error(ErrorKind::io,
                      "could not create the log folder " + settings.directory.string() + ": " + ec.message());
  auto path = settings.directory / settings.file_name;

  // The new outputs are gathered outside the registry, so a file that cannot be opened leaves the
  // current logging as it was.
  std::vector<spdlog::sink_ptr> sinks;
  if (settings.to_stdout) sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
  try {
    sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path.string(), settings.max_file_bytes,
                                                                           settings.rotated_files));
  } catch (const std::exception& e) {
    return make_error(ErrorKind::io, std::string("could not open the log file: ") + e.what());
  }
  for (auto& sink : sinks) sink->set_formatter(make_formatter());

  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  // Replaces the whole list, the initial stdout sink included, so without to_stdout the console
  // goes quiet.
  reg.outputs->set_sinks(std::move(sinks));
  reg.level = settings.level;
  reg.file = path;
  // Each logger keeps its own level, so existing ones are updated here; those created later take
  // reg.level.
  for (auto& [name, log] : reg.loggers) log->set_level(settings.level);
  return ok();
}

std::filesystem::path log_file_path() {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  return reg.file;
}

void flush_logs() {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  reg.outputs->flush();
}

Plugin log_plugin(LogSettings settings) {
  Plugin plugin;
  plugin.name = "log";
  plugin.init = [settings = std::move(settings)](App&) { return configure_logging(settings); };
  plugin.on_exit = [](App&) { flush_logs(); };
  return plugin;
}

}  // namespace framework
