#include "deep_link/inbox.hpp"

namespace pellory::deep_link {

Inbox::Accepted Inbox::accept(CheckedLink link) {
  std::lock_guard lock(mutex_);
  DeepLinkRecord record{++next_id_, std::move(link.url), std::move(link.route), std::move(link.action)};
  if (ready_) return {std::move(record), true};
  if (queue_.size() >= inbox_capacity) queue_.pop_front();
  queue_.push_back(record);
  return {std::move(record), false};
}

std::vector<DeepLinkRecord> Inbox::take_when_ready() {
  std::vector<DeepLinkRecord> taken;
  std::lock_guard lock(mutex_);
  ready_ = true;
  taken.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
  queue_.clear();
  return taken;
}

void Inbox::reset_ready() {
  std::lock_guard lock(mutex_);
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

nlohmann::ordered_json deep_link_ready(Inbox& inbox) {
  const auto records = inbox.take_when_ready();
  nlohmann::ordered_json answer = nlohmann::ordered_json::array();
  for (const auto& record : records) answer.push_back(serialize_deep_link(record));
  return answer;
}

framework::CommandTable commands() {
  return {{"deep_link_ready", framework::CommandThread::main,
           [](framework::Invoke& call) { call.reply.resolve(deep_link_ready(call.app->state<Inbox>())); }}};
}

}  // namespace pellory::deep_link
