/*
 * Makes, checks, stores and compares the remote token. LoadOrCreateRemoteToken either writes a new
 * NewRemoteToken owner-only when the file is missing, or reads an existing one only after it
 * passes the file checks. It then holds the text to UsableToken's rules. ConstantTimeEquals is the
 * comparison for a token a request presents.
 */
#include "remote/remotetoken.h"

#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "core/atomicfile.h"

namespace korvo {

namespace {
constexpr std::size_t MinTokenChars = 32, MaxTokenChars = 256;
}

std::string NewRemoteToken() {
    // Eight random 32-bit words, each printed as eight hex digits with the high nibble first, make
    // the 64 characters: the word 0x0000abcd gives "0000abcd".
    static const char hex[] = "0123456789abcdef";
    std::string token;
    token.reserve(64);
    for (int i = 0; i < 8; ++i) {
        const quint32 word = QRandomGenerator::system()->generate();
        for (int shift = 28; shift >= 0; shift -= 4) token += hex[(word >> shift) & 0xf];
    }
    return token;
}

bool UsableToken(std::string_view token) {
    // The 64 characters of NewRemoteToken fall inside both the length range and the allowed
    // characters, so a made token always passes.
    if (token.size() < MinTokenChars || token.size() > MaxTokenChars) return false;
    for (unsigned char c : token)
        if (!(std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')) return false;
    return true;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Every byte of the longer text is looked at, whatever the lengths.
    const std::size_t n = std::max(a.size(), b.size());
    // A length difference alone sets diff. Without it "ab" and "ab\0" would compare equal, because
    // the shorter text is padded with zero bytes.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}

std::optional<std::string> LoadOrCreateRemoteToken(const std::string& path, std::string& error) {
    struct stat st {};
    // Any stat failure other than a missing file refuses the path, without making or overwriting
    // anything.
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = "the token file " + path + " cannot be read: " + std::strerror(errno);
            return std::nullopt;
        }
        // Made with no permission for anyone but the owner from the start.
        const std::string token = NewRemoteToken();
        // With umask 077 the atomic write creates the file without group or other permission bits.
        // The old mask is put back whether or not the write worked, and chmod then sets read and
        // write for the owner only.
        const mode_t old = ::umask(077);
        std::string why;
        const bool written = WriteFileAtomically(path, token + "\n", why);
        ::umask(old);
        if (!written) {
            error = "the token file " + path + " could not be written: " + why;
            return std::nullopt;
        }
        ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
        return token;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "the token file " + path + " is not a regular file";
        return std::nullopt;
    }
    // Any group or other bit refuses the file, even one that only grants execute: mode 0610 fails
    // as 0644 does.
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        error = "the token file " + path + " may be read by others: make it owner-only (chmod 600 " + path + ")";
        return std::nullopt;
    }
    if (st.st_uid != ::geteuid()) {
        error = "the token file " + path + " belongs to another user";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file longer than MaxTokenChars plus room for "\r\n" is emptied, so it fails below with the
    // same message. Only trailing CR and LF are stripped; any other whitespace makes the token
    // unusable.
    if (text.size() > MaxTokenChars + 2) text.clear();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!UsableToken(text)) {
        error = "the token file " + path + " holds no usable token (32 to 256 letters, digits, '-', '_', '.', '~')";
        return std::nullopt;
    }
    return text;
}

}  // namespace korvo
