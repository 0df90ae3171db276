// The remote station's token: the shared secret that every request changing
// anything must carry ("Authorization: Bearer <token>"). It is made at
// random on first use and kept in a file only its owner may read; a file
// that others may read, or that holds no usable token, is refused rather
// than trusted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvo {

// 64 hexadecimal digits: 256 random bits from the operating system.
std::string NewRemoteToken();
// The token of the file, made (owner-only, written atomically) when the file
// does not exist. Nothing when the file cannot be used, with the reason.
std::optional<std::string> LoadOrCreateRemoteToken(const std::string& path, std::string& error);
// A usable token text: 32 to 256 characters of letters, digits, '-', '_', '.', '~'.
bool UsableToken(std::string_view token);
// Equality whose time does not depend on where the texts differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace korvo
