/*
 * Finds a newer release, downloads and verifies it, and records the progress in the shared Updates
 * state. The main-loop timer and the menu item both lead to check_for_updates on a blocking
 * worker, which moves the stage from Idle through Checking and Downloading to ReadyToRestart, or
 * back to Idle. The stage, the last check and the staged bytes sit behind locks that are not held
 * across network calls or dialogs. Settle a managed stage before the automatic checks start,
 * because a stage other than Idle is what turns a check away.
 */
#include "updater/checks.hpp"

#include "framework/app.hpp"
#include "framework/log.hpp"
#include "framework/main_thread.hpp"
#include "framework/tray.hpp"
#include "framework/updater/dialogs.hpp"
#include "framework/updater/feed.hpp"
#include "framework/updater/version.hpp"
#include "updater/policy.hpp"
#include "updater/restart.hpp"
#include "updater/schedule.hpp"
#include "updater/settings.hpp"
#include "updater/update_state.hpp"
#include "names/log_targets.hpp"

namespace pellory::updater {
namespace {

auto log() { return framework::logger(log_targets::updater); }

namespace fu = framework::updater;

struct Offer {
  UpdateDescriptor update;
};

// Asks the feed; none when it offers nothing newer than the running version.
framework::Result<std::optional<Offer>> look_for_update(const UpdaterSettings& s) {
  // Without an entry name there is nothing to look up in the feed, so this fails before any
  // network traffic.
  if (s.entries.empty()) return framework::make_error(framework::ErrorKind::feed, "this platform has no update feed");
  auto body = fu::https_get(s.feed_url, s.feed_limits);
  if (!body) return std::move(body).error();
  auto release = fu::parse_feed(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()), s.entries);
  if (!release) return std::move(release).error();
  auto offered = fu::parse_version(release->version);
  auto running = fu::parse_version(s.running_version);
  if (!running)
    return framework::make_error(framework::ErrorKind::version,
                                 "the running version is not a semantic version: " + s.running_version);
  // An equal or older release counts as no offer, so the feed cannot cause a downgrade: with 1.4.0
  // running, 1.4.0 and 1.3.9 give none and 1.4.1 gives an offer.
  if (std::is_lteq(fu::compare_versions(*offered, *running))) return std::optional<Offer>{};
  return std::optional<Offer>{Offer{{release->version, release->url, release->signature}}};
}

// Returns the package bytes only after the signature check, and the version check where required,
// have passed; the caller may stage whatever comes back.
framework::Result<std::vector<std::uint8_t>> download_and_verify(const UpdaterSettings& s, const UpdateDescriptor& u) {
  // The key is parsed first, so an unusable one fails at once instead of after a long download.
  auto key = signing_key(s);
  if (!key)
    return framework::make_error(framework::ErrorKind::signature,
                                 "the update-signing key is unusable: " + key.error().message);
  auto bytes = fu::https_get(u.download_url, s.download_limits);
  if (!bytes) return bytes;
  auto trusted = fu::verify_signature(*key, *bytes, u.signature);
  if (!trusted) return std::move(trusted).error();
  // A valid signature ties the bytes to the key, not to the version the feed announced. Comparing
  // the two as exact text refuses a correctly signed 1.2.0 package that the feed lists as 1.5.0.
  if (s.require_signed_version) {
    auto version = fu::signed_version(*trusted);
    if (!version)
      return framework::make_error(framework::ErrorKind::signature,
                                   "the signature does not name the version it was made for");
    if (*version != u.version)
      return framework::make_error(framework::ErrorKind::signature,
                                   "the signature was made for version " + *version + ", not " + u.version);
  }
  return bytes;
}

// The automatic checks: a main-loop timer looks whether a check is due; a due check runs on
// the blocking pool (its download may take many minutes) and the next look is timed from its end.
struct AutomaticChecks {
  CheckSchedule schedule;
  TrayIconShown tray_icon_shown;
};

void look_for_updates(framework::App app, const AutomaticChecks& checks);

void look_after(const framework::App& app, const AutomaticChecks& checks, std::chrono::seconds delay) {
  // The closure owns copies of both arguments, because the caller's are gone by the time the timer
  // fires.
  framework::post_to_main_after(delay, [app, checks]() mutable { look_for_updates(app, checks); });
}

void look_for_updates(framework::App app, const AutomaticChecks& checks) {
  bool due;
  {
    // The lock ends with this block, before anything is posted. With the release schedule a look
    // comes every 300 s, so a check falls due around the 72nd look after a success (21600 s) and
    // the 6th after a failure (1800 s).
    auto status = updates_state(app).status.lock();
    due = check_due(status->last_check, std::chrono::steady_clock::now(), std::chrono::system_clock::now(),
                    checks.schedule);
  }
  if (!due) return look_after(app, checks, checks.schedule.wake_interval);
  app.runtime().post_blocking([app, checks]() mutable {
    // The next look is armed even when the check fails in a way nobody foresaw.
    struct Rearm {
      framework::App app;
      AutomaticChecks checks;
      // Runs on the worker when the task ends, by return or by exception, and goes through the
      // main loop because that is where the timer is armed. Without it one failed check would end
      // the automatic checks until the next start.
      ~Rearm() {
        framework::post_to_main(
            [app = app, checks = checks] { look_after(app, checks, checks.schedule.wake_interval); });
      }
    } rearm{app, checks};
    check_for_updates(app, false, checks.tray_icon_shown);
  });
}

void handle_updates_menu(framework::App& app, const framework::MenuEvent& event) {
  if (event.id != "check-for-updates") return;
  // Copies the stage and drops the lock at the end of the statement, so the calls below run
  // unlocked and `ready` points into the local copy. In the other stages a click does nothing.
  UpdateStage stage = updates_state(app).status.lock()->stage;
  if (std::holds_alternative<Idle>(stage)) {
    spawn_update_check(app);
  } else if (auto* ready = std::get_if<ReadyToRestart>(&stage)) {
    prompt_restart(app, ready->version);
  }
}

}  // namespace

void manage_updates(framework::App& app) {
  // A repeated call keeps the existing state, so a stage or a staged download is not thrown away.
  if (!app.try_state<Updates>()) app.manage_new<Updates>();
}

void log_feed_entries(shell::BundleType bundle) {
  // These two are updated by the package manager, so no feed entry is worth logging for them.
  if (bundle == shell::BundleType::Deb || bundle == shell::BundleType::Rpm) return;
  auto entries = feed_entries_for(bundle);
  if (entries.empty()) {
    log()->warn("updates: this platform has no feed");
    return;
  }
  std::string joined;
  for (const auto& e : entries) joined += (joined.empty() ? "" : ", then ") + e;
  log()->info("updates: feed entry {}", joined);
}

// Policy wins when both flags are set. Call this before a check can start: a running check
// finishes by writing Idle or ReadyToRestart over whatever stage it finds.
void settle_update_stage(framework::App& app, bool disabled_by_policy, bool package_managed) {
  auto& updates = updates_state(app);
  if (disabled_by_policy) {
    updates.status.lock()->stage = ManagedByOrganization{};
  } else if (package_managed) {
    updates.status.lock()->stage = ManagedByPackageManager{};
    log()->info("updates: installed from a package, so the package manager updates it (apt: {}/apt)",
                update_host(updater_settings(app).feed_url));
  }
}

void register_updates_menu_listener(framework::App& app) {
  framework::add_menu_listener([app](const framework::MenuEvent& event) mutable { handle_updates_menu(app, event); });
}

framework::Result<void> start_update_checks(framework::App& app, TrayIconShown tray_icon_shown) {
  AutomaticChecks checks{check_schedule(), std::move(tray_icon_shown)};
  look_after(app, checks, checks.schedule.first_delay);
  return {};
}

void spawn_update_check(framework::App& app) {
  // The empty callback is fine here, since announce_update tests `interactive` first and then does
  // not call it.
  app.runtime().post_blocking([app]() mutable { check_for_updates(app, true, {}); });
}

void check_for_updates(framework::App& app, bool interactive, const TrayIconShown& tray_icon_shown) {
  auto& updates = updates_state(app);
  {
    auto status = updates.status.lock();
    // Testing for Idle and claiming the stage happen under one lock, so of two checks started
    // together one proceeds and the other returns. The early return leaves last_check as it was.
    if (!std::holds_alternative<Idle>(status->stage)) return;
    status->stage = Checking{};
  }
  refresh_update_menu(updates);

  const UpdaterSettings settings = updater_settings(app);
  std::optional<framework::Error> failure;
  // Set only once the bytes are stored. Together with `failure` it tells the three outcomes apart:
  // failed, up to date, or staged.
  std::optional<std::string> staged_version;
  auto offer = look_for_update(settings);
  if (!offer) {
    failure = offer.error();
  } else if (!offer->has_value()) {
    log()->info("Pellory {} is up to date", settings.running_version);
  } else {
    const UpdateDescriptor& update = (*offer)->update;
    {
      auto status = updates.status.lock();
      if (std::holds_alternative<Checking>(status->stage)) status->stage = Downloading{update.version};
    }
    refresh_update_menu(updates);
    log()->info("downloading Pellory {} from {}", update.version, update.download_url);
    auto bytes = download_and_verify(settings, update);
    if (!bytes) {
      failure = bytes.error();
    } else {
      // The bytes are stored before the stage becomes ReadyToRestart below; the other order would
      // let an accepted restart find no update to install.
      log()->info("Pellory {} downloaded and verified", update.version);
      *updates.staged.lock() = StagedUpdate{update, std::move(bytes).value()};
      staged_version = update.version;
    }
  }

  if (failure) log()->warn("update check failed: {}", failure->message);
  {
    auto status = updates.status.lock();
    // Both clocks are read at the end of the check, so download time does not count towards the
    // next interval. The failure flag selects that interval, and a check from the menu postpones
    // the automatic one too.
    status->last_check =
        LastCheck{std::chrono::steady_clock::now(), std::chrono::system_clock::now(), failure.has_value()};
    if (staged_version)
      status->stage = ReadyToRestart{*staged_version};
    else
      status->stage = Idle{};
  }
  refresh_update_menu(updates);

  // Dialogs come after the state is final and unlocked. An automatic check that fails or finds
  // nothing leaves just its log record.
  if (failure) {
    if (interactive)
      fu::show_message(fu::DialogLevel::warning, "Pellory couldn\u2019t check for updates",
                       "Try again later. (" + failure->message + ")");
  } else if (!staged_version) {
    if (interactive)
      fu::show_message(fu::DialogLevel::info, "You\u2019re up to date",
                       "Pellory " + settings.running_version + " is the newest version.");
  } else {
    announce_update(app, *staged_version, interactive, tray_icon_shown);
  }
}

}  // namespace pellory::updater
