// Files in and out. Output to a plain file goes to a temporary file beside
// it that is renamed into place only when every byte was written and the
// file closed, so a failure (disk full, file-size limit, a signal) never
// leaves a partial file under its name. Anything else (a device, a FIFO, a
// file with other hard links, standard output) is written in place, the
// whole image being ready first.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "tools/kvcodeone/cli.h"

namespace kvcodeone::cli {
namespace {

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The temporary file's name, for the signal handler to remove.
char gTemporary[4096];

void RemoveTemporary(int signal) {
    if (gTemporary[0]) ::unlink(gTemporary);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The file a name stands for where it does not exist yet: symbolic links
// followed to their target (a loop is left to open to report).
std::string Target(const std::string& path) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link;
        if (::lstat(p.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return p;
        char target[4096];
        const ssize_t n = ::readlink(p.c_str(), target, sizeof target - 1);
        if (n < 0) return p;
        target[n] = 0;
        p = target[0] == '/' ? std::string(target) : Folder(p) + "/" + target;
    }
    return p;
}

// Writes bytes to fd and closes it: 0, or the errno of what failed first.
int WriteAndClose(int fd, const std::vector<uint8_t>& bytes) {
    int error = WriteAll(fd, bytes.data(), bytes.size()) ? 0 : errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

int WriteStandardOutput(const std::vector<uint8_t>& bytes) {
    if (!WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()))
        return Fail(kExitOutput, "standard output: " + std::string(std::strerror(errno)));
    return kExitOk;
}

// Devices, FIFOs, sockets and files with other hard links: opened and
// written as they are, as any program writing to them would.
int WriteInPlace(const std::string& path, bool truncate, const std::vector<uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | (truncate ? O_TRUNC : 0));
    if (fd < 0) return Fail(kExitOutput, path + ": cannot write: " + std::strerror(errno));
    if (const int error = WriteAndClose(fd, bytes))
        return Fail(kExitOutput, path + ": cannot write: " + std::strerror(error));
    return kExitOk;
}

// A plain file (existing, or nullptr for a new one) through a temporary file
// beside it, renamed into place, with the mode of the file it replaces.
// Errors name the file as it was given (shown), not the path it resolves to.
int WriteReplacing(const std::string& path, const std::string& shown, const struct stat* existing,
                   const std::vector<uint8_t>& bytes) {
    const std::string pattern = Folder(path) + "/.kvcodeone-XXXXXX";
    if (pattern.size() >= sizeof gTemporary)
        return Fail(kExitOutput, shown + ": cannot write: File name too long");
    std::memcpy(gTemporary, pattern.c_str(), pattern.size() + 1);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(s, RemoveTemporary);
    const int fd = ::mkstemp(gTemporary);
    if (fd < 0) {
        const std::string cause = std::strerror(errno);
        gTemporary[0] = 0;
        return Fail(kExitOutput, shown + ": cannot write: " + cause);
    }
    // mkstemp makes the file private; give it the mode of the file it
    // replaces, or the one a new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = existing != nullptr ? existing->st_mode & 07777 : 0666 & ~mask;
    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (error == 0)
        error = WriteAndClose(fd, bytes);
    else
        ::close(fd);
    if (error == 0 && ::rename(gTemporary, path.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(gTemporary);
    gTemporary[0] = 0;
    if (error != 0) return Fail(kExitOutput, shown + ": cannot write: " + std::strerror(error));
    return kExitOk;
}

}  // namespace

int WriteOutput(const std::string& name, const std::vector<uint8_t>& bytes) {
    // A file-size limit then fails the write (EFBIG) instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
    if (name == "-") return WriteStandardOutput(bytes);
    struct stat existing;
    if (::stat(name.c_str(), &existing) != 0) {
        if (errno != ENOENT) return Fail(kExitOutput, name + ": cannot write: " + std::strerror(errno));
        return WriteReplacing(Target(name), name, nullptr, bytes);  // a new file, where a link may point
    }
    struct stat out;
    if (::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == existing.st_dev && out.st_ino == existing.st_ino)
        return WriteStandardOutput(bytes);  // -o /dev/stdout, or the file standard output is
    if (S_ISDIR(existing.st_mode)) return Fail(kExitOutput, name + ": cannot write: Is a directory");
    if (!S_ISREG(existing.st_mode) || existing.st_nlink > 1) return WriteInPlace(name, S_ISREG(existing.st_mode), bytes);
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved) == nullptr)
        return Fail(kExitOutput, name + ": cannot write: " + std::strerror(errno));
    // Renaming needs only the folder's permission; the file's own is what
    // open would have asked for.
    if (::faccessat(AT_FDCWD, resolved, W_OK, AT_EACCESS) != 0)
        return Fail(kExitOutput, name + ": cannot write: " + std::strerror(errno));
    return WriteReplacing(resolved, name, &existing, bytes);
}

int ReadInput(const std::string& path, uint64_t limit, const char* tooLong, int tooLongExit,
              std::vector<uint8_t>& bytes) {
    const bool standardInput = path == "-";
    const std::string name = standardInput ? "standard input" : path.empty() ? "''" : path;
    const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return Fail(kExitInput, name + ": cannot open: " + std::strerror(errno));
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        if (!standardInput) ::close(fd);
        return Fail(kExitInput, name + ": cannot read: Is a directory");
    }
    // A plain file says its size: one too large is refused unread.
    if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > limit) {
        if (!standardInput) ::close(fd);
        return Fail(tooLongExit, name + ": " + tooLong);
    }
    bytes.clear();
    // At most limit + 1 bytes: enough to know that there are too many.
    uint8_t chunk[65536];
    int error = 0;
    while (bytes.size() <= limit) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof chunk, limit + 1 - bytes.size()));
        const ssize_t n = ::read(fd, chunk, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (!standardInput) ::close(fd);
    if (error) return Fail(kExitInput, name + ": cannot read: " + std::strerror(error));
    if (bytes.size() > limit) return Fail(tooLongExit, name + ": " + tooLong);
    return kExitOk;
}

}  // namespace kvcodeone::cli
