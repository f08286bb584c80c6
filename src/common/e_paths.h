// e_paths.h -- file names as the game keeps them (UTF-8 text) turned into the
// standard library's paths and back. On Windows a path built from narrow
// text reads it in the system's code page, not as UTF-8, so that a folder
// such as "Rätsel" would be misnamed; these go through UTF-8 on every system.
#pragma once

#include <filesystem>
#include <string>

namespace quendal {

// The path named by the UTF-8 text Name.
std::filesystem::path PathFromUtf8(const std::string& Name);

// Path as UTF-8 text, with the system's own separators.
std::string Utf8Name(const std::filesystem::path& Path);

// Path as UTF-8 text, with '/' between its parts (for messages and for names
// compared across systems).
std::string Utf8GenericName(const std::filesystem::path& Path);

}  // namespace quendal
