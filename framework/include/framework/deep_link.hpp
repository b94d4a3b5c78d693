#pragma once
// The application's own link schemes: which ones its configuration names, and which of a
// launch's arguments are links of one of them. (Registering a scheme with the desktop is
// framework/scheme_registration.hpp.)
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/context.hpp"
#include "framework/url.hpp"

namespace framework::deep_link {

// The schemes listed under components "deep-link" → "desktop" → "schemes", lower-cased, in
// their order; entries that are not valid scheme names are left out.
std::vector<std::string> configured_schemes(const Context& context);

// Whether `argument` is a link of `scheme`: it parses as a URL by the URL Standard and its scheme
// (which the parser lower-cases) is `scheme`. The parsed URL, or none.
std::optional<url::Url> link_of_scheme(std::string_view argument, std::string_view scheme);

// The arguments that are links of `scheme`, in order.
std::vector<url::Url> links_of_scheme(std::span<const std::string> arguments, std::string_view scheme);

}  // namespace framework::deep_link
