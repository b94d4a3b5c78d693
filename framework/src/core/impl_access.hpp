#pragma once
// The framework's own way into the private state behind its public handles; application code
// has none, so what a handle offers stays what its header declares.
namespace framework::detail {

struct ImplAccess {
  template <class Handle>
  static const auto& of(const Handle& handle) {
    return handle.impl_;
  }
};

template <class Handle>
const auto& impl_of(const Handle& handle) {
  return ImplAccess::of(handle);
}

}  // namespace framework::detail
