/*
 * Turns page calls into credential-store work. Each command takes its arguments at once, then
 * packs the store call into a job that owns all it needs, because the job runs after the command
 * has returned. run_queued sends that job through the queue shared by the three commands and turns
 * its outcome into the reply.
 */
#include "secrets/commands.hpp"

#include <exception>
#include <nlohmann/json.hpp>

#include "framework/app.hpp"
#include "secrets/secret_store.hpp"
#include "secrets/secrets.hpp"

namespace pellory::secrets {
namespace {

// The executor keeps a bare pointer to the runtime, which must therefore outlive any work still
// waiting in the queue.
KeyedQueue::Executor blocking_workers(framework::App& app) {
  framework::Runtime* runtime = &app.runtime();
  return [runtime](std::function<void()> work) { runtime->post_blocking(std::move(work)); };
}

// A key with no entry is a success with null, not an error; a stored empty string comes back as
// "", so the page can tell the two apart.
Result<nlohmann::json> to_json(Result<std::optional<std::string>> result) {
  if (!result) return std::move(result).error();
  return *result ? nlohmann::json(**result) : nlohmann::json(nullptr);
}

Result<nlohmann::json> to_json(Result<void> result) {
  if (!result) return std::move(result).error();
  return nlohmann::json(nullptr);
}

// Takes the state and the arguments in the order state, key, value; refusals are plain texts.
struct Arguments {
  Secrets* secrets = nullptr;
  std::string key;
  std::string value;
};

// An empty result means the call has already been rejected, so the caller must return without
// answering again. On success `secrets` points at state held by the app.
std::optional<Arguments> take_arguments(framework::Invoke& call, bool with_value) {
  Arguments args;
  args.secrets = &call.app->state<Secrets>();
  auto key = call.arg<std::string>("key");
  if (!key) {
    call.reply.reject(key.error().message);
    return std::nullopt;
  }
  args.key = std::move(*key);
  if (with_value) {
    auto value = call.arg<std::string>("value");
    if (!value) {
      call.reply.reject(value.error().message);
      return std::nullopt;
    }
    args.value = std::move(*value);
  }
  return args;
}

}  // namespace

void run_queued(KeyedQueue& queue, const std::string& key, KeyedQueue::Executor executor, StoreOperation operation,
                framework::Reply reply) {
  // The queue demands jobs that do not throw, so whatever the operation throws is turned into an
  // error here. Without that, the key's next job would not be started.
  queue.submit(key, std::move(executor), [operation = std::move(operation), reply = std::move(reply)] {
    // Only a starting value: the operation's result or one of the handlers replaces it before the
    // reply.
    Result<nlohmann::json> result = Error{ErrorKind::failed, ""};
    try {
      result = operation();
    } catch (const std::exception& e) {
      result = Error{ErrorKind::failed, std::string("the secrets task failed: ") + e.what()};
    } catch (...) {
      result = Error{ErrorKind::failed, "the secrets task failed: unknown error"};
    }
    if (!result)
      reply.reject(result.error());
    else
      reply.resolve(*std::move(result));
  });
}

// The service name and key are copied into the job, since `args` is gone by the time a worker runs
// it.
void secrets_get(framework::Invoke call) {
  auto args = take_arguments(call, false);
  if (!args) return;
  std::string service(args->secrets->service);
  run_queued(
      *args->secrets->queue, args->key, blocking_workers(*call.app),
      [service, key = args->key] { return to_json(read_secret_blocking(service, key)); }, call.reply);
}

void secrets_set(framework::Invoke call) {
  auto args = take_arguments(call, true);
  if (!args) return;
  std::string service(args->secrets->service);
  // The value is used once and can be moved into the job. The key is copied, because the same
  // string is also passed by reference as the queue key.
  run_queued(
      *args->secrets->queue, args->key, blocking_workers(*call.app),
      [service, key = args->key, value = std::move(args->value)] {
        return to_json(write_secret_blocking(service, key, value));
      },
      call.reply);
}

// Answers null on success, also when the key had no entry.
void secrets_delete(framework::Invoke call) {
  auto args = take_arguments(call, false);
  if (!args) return;
  std::string service(args->secrets->service);
  run_queued(
      *args->secrets->queue, args->key, blocking_workers(*call.app),
      [service, key = args->key] { return to_json(delete_secret_blocking(service, key)); }, call.reply);
}

// The table's handlers receive the call by reference and pass on a copy, as the commands take it
// by value.
framework::CommandTable commands() {
  using framework::CommandThread;
  return {
      {"secrets_get", CommandThread::blocking_pool, [](framework::Invoke& call) { secrets_get(call); }},
      {"secrets_set", CommandThread::blocking_pool, [](framework::Invoke& call) { secrets_set(call); }},
      {"secrets_delete", CommandThread::blocking_pool, [](framework::Invoke& call) { secrets_delete(call); }},
  };
}

}  // namespace pellory::secrets
