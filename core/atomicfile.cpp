#include "core/atomicfile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo {

namespace fs = std::filesystem;

bool WriteAll(int fd, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

constexpr const char* TempInfix = ".tmp-";

// Opens a fresh temporary file beside target; -1 with errno set on failure.
// Its name, ".NAME.tmp-PID-N", is what RemoveStaleTemporaries looks for.
int OpenTemporary(const fs::path& target, fs::path& temp) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target.parent_path() /
               ("." + target.filename().string() + TempInfix + std::to_string(::getpid()) + "-" +
                std::to_string(++counter));
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Follows a chain of symbolic links to the file a save must replace. A link
// whose target does not exist yet names that target: renaming over the link
// itself would turn it into a plain file and leave its target unwritten.
bool ResolveLinks(fs::path& target, std::string& error) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec))) return true;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
        target = (next.is_absolute() ? next : target.parent_path() / next).lexically_normal();
    }
    error = std::strerror(ELOOP);
    return false;
}

// ".NAME.tmp-PID-N" with NAME not empty; the PID when name is one.
bool TemporaryName(const std::string& name, long& pid) {
    if (name.size() < 2 || name[0] != '.') return false;
    const std::size_t infix = name.rfind(TempInfix);
    if (infix == std::string::npos || infix < 2) return false;
    const std::string tail = name.substr(infix + std::char_traits<char>::length(TempInfix));
    const std::size_t dash = tail.find('-');
    auto digits = [](const std::string& s) {
        return !s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (dash == std::string::npos || !digits(tail.substr(0, dash)) || !digits(tail.substr(dash + 1)))
        return false;
    pid = std::stol(tail.substr(0, dash));
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max();
}

}  // namespace

int RemoveStaleTemporaries(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& e = *it;
        long pid = 0;
        if (!TemporaryName(e.path().filename().string(), pid)) continue;
        std::error_code fileEc;
        if (!fs::is_regular_file(e.symlink_status(fileEc))) continue;
        // Another process still running may be in the middle of its save. This
        // process saves nothing before it calls here, so its own PID (a
        // container restarts with the same one) marks a file left behind.
        const bool otherAlive = pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
        if (otherAlive) continue;
        if (fs::remove(e.path(), fileEc)) ++removed;
    }
    return removed;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& error) {
    std::error_code ec;
    fs::path target = fs::absolute(path, ec);
    if (ec) target = path;
    if (!ResolveLinks(target, error)) return false;

    // A file the operator made read-only stays as it is, even in a writable
    // folder (the rename would replace it regardless of its own permissions).
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && (old.st_mode & 0222) == 0) {
        error = "the file is read-only";
        return false;
    }

    fs::path temp;
    const int fd = OpenTemporary(target, temp);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // Keep the permissions of the file being replaced.
    if (exists) ::fchmod(fd, old.st_mode & 07777);

    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = std::strerror(saved);
        return false;
    }
    // Make the rename itself durable; a failure here loses nothing already written.
    const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace korvo
