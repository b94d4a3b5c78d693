#include "secrets/secret_store.hpp"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <memory>
#include <mutex>

#include "framework/glib_ptr.hpp"
#include "framework/url.hpp"
#include "names/identifier.hpp"

namespace pellory::secrets {
namespace {

// Items are matched by their two attributes alone, so an item written by another tool under the
// same service and account is the same entry.
const SecretSchema* schema() {
  static const SecretSchema value = {
      names::secret_schema,
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
  };
  return &value;
}

struct HashTableUnref {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

Attributes attributes(std::string_view service, std::string_view key) {
  GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  g_hash_table_insert(table, g_strdup("service"), g_strndup(service.data(), service.size()));
  g_hash_table_insert(table, g_strdup("account"), g_strndup(key.data(), key.size()));
  return Attributes(table);
}

StoreError classify(const GError* error) {
  using Kind = StoreError::Kind;
  std::string description = error && error->message ? error->message : "unknown error";
  if (error && g_dbus_error_is_remote_error(error)) {
    // Remote errors read "GDBus.Error:org.freedesktop…: text"; keep the text.
    framework::g_error_ptr copy(g_error_copy(error));
    g_dbus_error_strip_remote_error(copy.get());
    description = copy->message ? copy->message : description;
  }
  if (!error) return {Kind::PlatformFailure, description};
  if (error->domain == SECRET_ERROR) {
    switch (error->code) {
      case SECRET_ERROR_IS_LOCKED:
        return {Kind::NoStorageAccess, description};
      case SECRET_ERROR_NO_SUCH_OBJECT:
        return {Kind::NoEntry, description};
      case SECRET_ERROR_INVALID_FILE_FORMAT:
        return {Kind::BadDataFormat, description};
      default:
        return {Kind::PlatformFailure, description};
    }
  }
  if (error->domain == G_DBUS_ERROR) {
    switch (error->code) {
      case G_DBUS_ERROR_ACCESS_DENIED:
      case G_DBUS_ERROR_AUTH_FAILED:
        return {Kind::NoStorageAccess, description};
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_SERVER:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
      case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
        return {Kind::NoDefaultStore, description};
      case G_DBUS_ERROR_NOT_SUPPORTED:
      case G_DBUS_ERROR_UNKNOWN_METHOD:
        return {Kind::NotSupported, description};
      case G_DBUS_ERROR_INVALID_ARGS:
        return {Kind::Invalid, description};
      default:
        break;
    }
  }
  if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_PERMISSION_DENIED)
    return {Kind::NoStorageAccess, description};
  return {Kind::PlatformFailure, description};
}

struct Store {
  std::mutex mutex;
  SecretService* service = nullptr;  // kept for the life of the process once connected
};

Store& store() {
  static Store* instance = new Store();  // used from worker threads until the process ends
  return *instance;
}

// The one-time set-up: connect to the Secret Service and open a session for secret transfer.
// Concurrent first callers wait on the mutex. A failure is not remembered, so a store that
// appears later (a keyring started after the program) is found by the next call.
Result<SecretService*> connect() {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  if (s.service) return s.service;
  framework::g_error_ptr error;
  framework::g_object_ptr<SecretService> service(secret_service_get_sync(
      static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION), nullptr, framework::out(error)));
  // No bus, no Secret Service on it, or one that cannot open a session: no usable store.
  if (!service || error) return Error{ErrorKind::unavailable, no_store_message};
  s.service = service.release();
  return s.service;
}

struct Entry {
  SecretService* service;
  Attributes attributes;
};

// Checks the key, makes sure the store is set up and names the entry.
Result<Entry> open_secret_entry(std::string_view service_name, std::string_view key) {
  if (!is_valid_key(key)) return Error{ErrorKind::invalid_key, invalid_key_message};
  auto service = connect();
  if (!service) return std::move(service).error();
  return Entry{*service, attributes(service_name, key)};
}

Error from_gerror(const GError* error) { return map_store_error(classify(error)); }

}  // namespace

Result<std::optional<std::string>> read_secret_blocking(std::string_view service_name, std::string_view key) {
  auto opened = open_secret_entry(service_name, key);
  if (!opened) return std::move(opened).error();
  auto& entry = *opened;

  framework::g_error_ptr error;
  const auto flags =
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
  GList* items = secret_service_search_sync(entry.service, schema(), entry.attributes.get(), flags, nullptr,
                                            framework::out(error));
  if (error) {
    g_list_free_full(items, g_object_unref);
    return from_gerror(error.get());
  }
  const guint count = g_list_length(items);
  if (count == 0) return std::optional<std::string>();
  struct ListFree {
    void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
  };
  std::unique_ptr<GList, ListFree> owned(items);
  if (count > 1) return map_store_error({StoreError::Kind::Ambiguous});

  auto* item = SECRET_ITEM(items->data);
  if (secret_item_get_locked(item))
    return map_store_error({StoreError::Kind::NoStorageAccess, "the keyring is locked", "", 0});
  SecretValue* value = secret_item_get_secret(item);
  if (!value) return map_store_error({StoreError::Kind::PlatformFailure, "the secret could not be loaded", "", 0});
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  std::string text(bytes ? bytes : "", bytes ? length : 0);
  secret_value_unref(value);
  // Text may hold U+0000 (a JSON string can), which glib's validator refuses; check it ourselves.
  if (framework::url::utf8_repair(text) != text) return map_store_error({StoreError::Kind::BadEncoding});
  return std::optional<std::string>(std::move(text));
}

Result<void> write_secret_blocking(std::string_view service_name, std::string_view key, std::string_view value) {
  if (auto invalid = check_value(value)) return *std::move(invalid);
  auto opened = open_secret_entry(service_name, key);
  if (!opened) return std::move(opened).error();
  auto& entry = *opened;

  const std::string label = "Pellory: " + std::string(key);
  SecretValue* secret = secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
  framework::g_error_ptr error;
  // Storing replaces the item that has the same attributes, so a key holds one item.
  const gboolean stored =
      secret_service_store_sync(entry.service, schema(), entry.attributes.get(), SECRET_COLLECTION_DEFAULT,
                                label.c_str(), secret, nullptr, framework::out(error));
  secret_value_unref(secret);
  if (error) return from_gerror(error.get());
  if (!stored) return map_store_error({StoreError::Kind::PlatformFailure, "the item was not stored", "", 0});
  return framework::ok();
}

Result<void> delete_secret_blocking(std::string_view service_name, std::string_view key) {
  auto opened = open_secret_entry(service_name, key);
  if (!opened) return std::move(opened).error();
  auto& entry = *opened;

  framework::g_error_ptr error;
  // FALSE without an error means nothing matched, which is a successful delete.
  secret_service_clear_sync(entry.service, schema(), entry.attributes.get(), nullptr, framework::out(error));
  if (error) return from_gerror(error.get());
  return framework::ok();
}

}  // namespace pellory::secrets
