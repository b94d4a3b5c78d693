/*
 * Holds accepted links until the page asks for them, then switches to direct emission. accept and
 * take_when_ready change the queue and the ready flag under one mutex, so a link arriving while
 * the page subscribes is either in the returned batch or marked for emission. Showing a new
 * document or resetting readiness switches back to queuing.
 */
#include "deep_link/inbox.hpp"

#include <spdlog/spdlog.h>

#include "deep_link/handler.hpp"

namespace pellory::deep_link {

Inbox::Accepted Inbox::accept(CheckedLink link) {
  std::lock_guard lock(mutex_);
  // The first id is 1, and ids keep counting across page changes. A record dropped from a full
  // queue leaves a gap, as its number is not reused.
  DeepLinkRecord record{++next_id_, std::move(link.url), std::move(link.route), std::move(link.action)};
  if (ready_) return {std::move(record), true};
  // With 33 links and no page listening, record 1 is dropped and records 2 to 33 remain.
  if (queue_.size() >= inbox_capacity) queue_.pop_front();
  queue_.push_back(record);
  return {std::move(record), false};
}

std::vector<DeepLinkRecord> Inbox::take_when_ready() {
  std::vector<DeepLinkRecord> taken;
  std::lock_guard lock(mutex_);
  ready_ = true;
  taken.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
  // While ready_ is true the queue is empty: it is cleared here, and accept adds to it only when
  // ready_ is false.
  queue_.clear();
  return taken;
}

std::optional<std::vector<DeepLinkRecord>> Inbox::take_when_ready(std::string_view document) {
  {
    // The inner scope releases the mutex before the call below, which locks it again; std::mutex
    // is not recursive, so holding it would deadlock.
    std::lock_guard lock(mutex_);
    if (document != shown_) return std::nullopt;
  }
  return take_when_ready();
}

void Inbox::shown(std::string document) {
  std::lock_guard lock(mutex_);
  shown_ = std::move(document);
  ready_ = false;
}

void Inbox::reset_ready() {
  std::lock_guard lock(mutex_);
  // shown_ stays as it is, so the same document can ask again.
  ready_ = false;
}

bool Inbox::ready() const {
  std::lock_guard lock(mutex_);
  return ready_;
}

std::size_t Inbox::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

framework::Result<nlohmann::ordered_json> deep_link_ready(Inbox& inbox, std::string_view document) {
  const auto records = inbox.take_when_ready(document);
  if (!records) {
    logger()->info("deep_link_ready from a page the main window no longer shows: links stay queued");
    return framework::make_error(framework::ErrorKind::replaced,
                                 "the page that asked for its deep links has been replaced");
  }
  nlohmann::ordered_json answer = nlohmann::ordered_json::array();
  for (const auto& record : *records) answer.push_back(serialize_deep_link(record));
  return answer;
}

framework::CommandTable commands() {
  return {{"deep_link_ready", framework::CommandThread::main, [](framework::Invoke& call) {
             auto answer = deep_link_ready(call.app->state<Inbox>(), call.document);
             if (!answer) return call.reply.reject(answer.error());
             call.reply.resolve(*std::move(answer));
           }}};
}

}  // namespace pellory::deep_link
