/*
 * Stores a per-user table of string keys and values as "key=value" lines in one text file.
 * registry_read parses the whole file into a sorted map, and each lookup or change reads the file
 * afresh, so no state is kept between calls. The two writers change the map in memory and hand it
 * to write_all, which writes every entry to a temporary file and renames it over the registry.
 */
#include "registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace com {

std::string registry_file() {
    std::string base;
    // A relative XDG_CONFIG_HOME is invalid and ignored. Without HOME the account's own home is used: a
    // shared folder would let another user name the library this process loads.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        base = std::string(pw->pw_dir) + "/.config";
    return base + "/vpcom/registry";
}

std::map<std::string, std::string> registry_read() {
    std::map<std::string, std::string> entries;
    // An absent or unreadable file leaves the stream failed, so the loop never runs and the result
    // is empty.
    std::ifstream in(registry_file());
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        // Lines with no '=' or an empty key are skipped, and a later duplicate key overwrites an
        // earlier one.
        if (eq == std::string::npos || eq == 0)
            continue;
        // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c".
        entries[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return entries;
}

std::optional<std::string> registry_get(std::string_view key) {
    const auto entries = registry_read();
    if (auto it = entries.find(std::string(key)); it != entries.end())
        return it->second;
    return std::nullopt;
}

namespace {

bool write_all(const std::map<std::string, std::string>& entries) {
    const fs::path file = registry_file();
    std::error_code ec;
    // A failure here is ignored; it shows up when the temporary file cannot be opened.
    fs::create_directories(file.parent_path(), ec);
    // The process id keeps two writers from sharing one temporary file.
    const fs::path temp = file.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::trunc);
        if (!out)
            return false;
        for (const auto& [key, value] : entries)
            out << key << '=' << value << '\n';
        if (!out.flush())
            return false;
    }
    // On failure the temporary file is removed and the old registry stays as it was.
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool is_in_tree(const std::string& key, std::string_view root) {
    // With root "CLSID\{x}", the keys "CLSID\{x}" and "CLSID\{x}\InprocServer32" match, but
    // "CLSID\{x}y" does not.
    return key.size() >= root.size() && std::string_view(key).substr(0, root.size()) == root &&
           (key.size() == root.size() || key[root.size()] == '\\');
}

}  // namespace

bool registry_set(const std::map<std::string, std::string>& changes) {
    auto entries = registry_read();
    for (const auto& [key, value] : changes)
        entries[key] = value;
    return write_all(entries);
}

bool registry_delete_tree(std::string_view root) {
    auto entries = registry_read();
    std::erase_if(entries, [&](const auto& entry) { return is_in_tree(entry.first, root); });
    return write_all(entries);
}

}  // namespace com
