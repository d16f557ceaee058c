/*
 * Starts the built command as a child process and gathers what it did, with the scratch folders
 * and whole-file helpers the tests need around it. RunCommand puts the input in a file of its own
 * TempDir and forks; the child connects its streams and takes on its limits before execv, while
 * the parent waits and then reads the output files back. Where settings ask for a terminal, a
 * pseudo-terminal replaces those files, and its text must be drained before the wait.
 */
#include "command_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kvcodeone::testing {
namespace {

void RemoveTree(const std::string& path) {
    if (DIR* d = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string full = path + "/" + name;
            struct stat st;
            // lstat does not follow links, so a link to a folder is unlinked rather than entered
            // and its target keeps its contents.
            if (::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) RemoveTree(full);
            else ::unlink(full.c_str());
        }
        ::closedir(d);
    }
    ::rmdir(path.c_str());
}

}  // namespace

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so the string must be
    // writable and holds the real name only afterwards.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kvcodeone-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() { RemoveTree(path_); }

std::vector<std::string> TempDir::Entries() const {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(path_.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty, with no error.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
    struct stat st;
    // stat follows links, so a dangling link counts as absent here although Entries lists it.
    return ::stat(path.c_str(), &st) == 0;
}

CommandResult RunCommand(const std::vector<std::string>& args, const std::string& input, const RunSettings& settings) {
    const std::string& standardOutput = settings.standardOutput;
    // Standard streams through files: no pipe can fill up and stall either side.
    TempDir io;
    const std::string in = io / "in", out = io / "out", err = io / "err";
    WriteFileBytes(in, input);
    std::vector<std::string> argv_strings = {KVCODEONE_COMMAND};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    // These point into argv_strings, which must not grow from here on: its strings could move.
    std::vector<char*> argv;
    for (auto& a : argv_strings) argv.push_back(a.data());
    argv.push_back(nullptr);

    int master = -1, slave = -1;
    if (settings.terminalInput || settings.terminalError) {
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
        termios mode;
        ::tcgetattr(slave, &mode);
        // With echo on, the typed input would come back through master and mix with the text
        // returned as err.
        mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(slave, TCSANOW, &mode);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fdIn = settings.terminalInput ? slave : ::open(in.c_str(), O_RDONLY);
        const int fdOut = standardOutput.empty() ? ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                                 : ::open(standardOutput.c_str(), O_WRONLY);
        const int fdErr = settings.terminalError ? slave : ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit ends the child at once; returning instead would run io's destructor and delete the
        // folder the parent still reads.
        if (fdIn < 0 || fdOut < 0 || fdErr < 0) ::_exit(126);
        ::dup2(fdIn, 0);
        ::dup2(fdOut, 1);
        ::dup2(fdErr, 2);
        // Done after the streams are open, since the io folder is its creator's alone. The groups
        // go before the user id, because setuid gives up the right to change them.
        if (settings.asOrdinaryUser && ::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 ||
                                                   ::setuid(65534) != 0))
            ::_exit(126);
        if (settings.fileSizeLimit > 0) {
            const rlimit limit{settings.fileSizeLimit, settings.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (settings.addressSpaceLimit > 0) {
            const rlimit limit{settings.addressSpaceLimit, settings.addressSpaceLimit};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    CommandResult result;
    std::string terminal;
    // The parent must let go of its slave end, or the read loop below would not end when the child
    // exits.
    if (master >= 0) {
        ::close(slave);
        if (settings.terminalInput) {
            // Typed, then Ctrl-D at the start of a line: the end of the input.
            std::string typed = input;
            // Ctrl-D ends the input only on an empty line, so "TYPED" gains a newline that the
            // command receives too; empty input is Ctrl-D alone.
            if (!typed.empty() && typed.back() != '\n') typed += '\n';
            typed += '\x04';
            if (::write(master, typed.data(), typed.size()) < 0) typed.clear();
        }
        // Drained while it runs, so that the terminal never fills up.
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0) terminal.append(buffer, static_cast<size_t>(n));
        ::close(master);
    }
    int status = 0;
    rusage usage{};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        // Exit status 3 stays 3, and death by signal 9 gives 137. 126 can mean that the child's
        // setup failed, 127 that execv did; -1 stays when no child started.
        result.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.maxResidentKb = usage.ru_maxrss;
    }
    // When settings send standard output elsewhere, this file was never created and out is empty.
    result.out = ReadFileBytes(out);
    result.err = settings.terminalError ? terminal : ReadFileBytes(err);
    return result;
}

}  // namespace kvcodeone::testing
