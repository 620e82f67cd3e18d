// The per-user registry of in-process servers: a text file of "key=value" lines, keys being
// backslash-separated paths ("CLSID\{...}\InprocServer32"). It lives in
// $XDG_CONFIG_HOME/vpcom/registry (falling back to ~/.config/vpcom/registry); tests point
// XDG_CONFIG_HOME at a temporary folder.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace com {

std::string registry_file();

// The whole registry (an absent file is an empty registry).
std::map<std::string, std::string> registry_read();
std::optional<std::string> registry_get(std::string_view key);
// Each change rewrites the file through a temporary file and a rename, so a reader never sees half of it.
// They return false when the file cannot be written.
bool registry_set(const std::map<std::string, std::string>& entries);
// Removes `key` and every key below it.
bool registry_delete_tree(std::string_view key);

}  // namespace com
