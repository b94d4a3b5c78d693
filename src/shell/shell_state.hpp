#pragma once
// The managed state of other modules that the window code reads or resets.
#include <string>

#include "framework/app.hpp"

namespace pellory::shell {

// True while a notification area can show the tray icon (so a hidden main window can come back).
bool tray_icon_shown(framework::App& app);

// The page in main starts over: deep links queue until it asks for them again.
void reset_deep_link_readiness(framework::App& app);

// The page in main is a new document: deep links queue until that document asks for them.
void deep_link_document_shown(framework::App& app, std::string document);

}  // namespace pellory::shell
