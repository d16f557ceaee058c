// Runs the built kvcodeone command as a user would: arguments, standard
// input, and its exit status, standard output and standard error back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvcodeone::testing {

struct CommandResult {
    int exit = -1;       // the exit status, or 128 + signal
    std::string out;     // standard output
    std::string err;     // standard error
    long maxResidentKb = 0;  // the most memory it held at once
};

// How a run differs from a plain one: each field left at its default
// changes nothing.
struct RunSettings {
    uint64_t fileSizeLimit = 0;      // above 0: the bytes any file it writes may hold
    uint64_t addressSpaceLimit = 0;  // above 0: the bytes of address space it may map
    std::string standardOutput{};    // a path (a device such as /dev/full) that takes its standard output
    bool asOrdinaryUser = false;     // as root: run as the unprivileged user 65534 (exit 127
                                     // where that user cannot start the command)
    // A terminal (a pseudo-terminal without echo) as standard input, the
    // input typed into it and then Ctrl-D; and as standard error, whose
    // text comes back in err.
    bool terminalInput = false;
    bool terminalError = false;
};

// Runs the command with args; input becomes its standard input. Its
// standard output comes back in out unless settings send it elsewhere.
CommandResult RunCommand(const std::vector<std::string>& args, const std::string& input = "",
                         const RunSettings& settings = {});

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> Entries() const;  // names in the folder, hidden ones too, sorted

  private:
    std::string path_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

}  // namespace kvcodeone::testing
