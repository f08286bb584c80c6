/*
 * Converts between UTF-8 text and paths by way of char8_t strings, which the standard library
 * takes as UTF-8 whatever the system's narrow encoding is.
 */
#include "common/e_paths.h"

namespace quendal {

namespace {
std::string FromU8(const std::u8string& Text) { return std::string(Text.begin(), Text.end()); }
}  // namespace

std::filesystem::path PathFromUtf8(const std::string& Name) {
  return std::filesystem::path(std::u8string(Name.begin(), Name.end()));
}

std::string Utf8Name(const std::filesystem::path& Path) { return FromU8(Path.u8string()); }

std::string Utf8GenericName(const std::filesystem::path& Path) {
  return FromU8(Path.generic_u8string());
}

}  // namespace quendal
