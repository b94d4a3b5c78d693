#pragma once
// The updater's one shared state: its menu items, its stage with the last check, and the
// downloaded update waiting to be installed. Each part has its own lock; no code holds two.
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/result.hpp"
#include "framework/tray.hpp"
#include "updater/update_stage.hpp"

namespace framework {
class App;
}

namespace pellory::updater {

// A value behind a mutex. A holder that leaves by an exception poisons the lock; the next taker
// still gets the value as it was left and goes on, so one failed holder never stops the updater.
template <class T>
class Guarded {
 public:
  class Access {
   public:
    T& operator*() { return owner_->value_; }
    T* operator->() { return &owner_->value_; }

    Access(Access&&) = delete;
    ~Access() {
      if (std::uncaught_exceptions() > exceptions_) owner_->poisoned_ = true;
    }

   private:
    friend class Guarded;
    explicit Access(Guarded& owner) : owner_(&owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {}
    Guarded* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  explicit Guarded(T value = T{}) : value_(std::move(value)) {}

  Access lock() { return Access(*this); }

  bool poisoned() {
    std::lock_guard guard(mutex_);
    return poisoned_;
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  T value_;
};

// The end of the last check that ran to completion.
struct LastCheck {
  std::chrono::steady_clock::time_point at;    // monotonic
  std::chrono::system_clock::time_point wall;  // wall clock
  bool failed = false;
};

struct UpdateStatus {
  UpdateStage stage = Idle{};
  std::optional<LastCheck> last_check;
};

// What a check found: enough to name, fetch and install the update.
struct UpdateDescriptor {
  std::string version;
  std::string download_url;
  std::string signature;
};

// The downloaded and verified package.
struct StagedUpdate {
  UpdateDescriptor update;
  std::vector<std::uint8_t> bytes;
};

struct Updates {
  Guarded<std::vector<std::shared_ptr<framework::MenuItem>>> menu_items;
  Guarded<UpdateStatus> status;
  Guarded<std::optional<StagedUpdate>> staged;
};

// The single Updates of the application; ends the process when setup has not registered it yet.
Updates& updates_state(framework::App& app);

// Builds a plain "check-for-updates" item for the current stage and registers it, so later stage
// changes reach it. Call on the main thread.
framework::Result<std::shared_ptr<framework::MenuItem>> build_update_menu_item(Updates& updates);
framework::Result<std::shared_ptr<framework::MenuItem>> build_update_menu_item(framework::App& app);

// Brings every registered item in line with the current stage. Any thread; the items change on
// the main thread. Call after every stage change, once the status lock is released.
void refresh_update_menu(Updates& updates);
void refresh_update_menu(framework::App& app);

}  // namespace pellory::updater
