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
};

// Runs the command with args; input becomes its standard input. A
// fileSizeLimit above 0 caps the bytes any file it writes may hold. A
// standardOutput path (a device such as /dev/full) takes its standard
// output instead of the result's out. With asOrdinaryUser, a run as root
// runs as the unprivileged user 65534 instead (exit 127 where that user
// cannot start the command).
CommandResult RunCommand(const std::vector<std::string>& args, const std::string& input = "",
                         uint64_t fileSizeLimit = 0, const std::string& directory = "",
                         const std::string& standardOutput = "", bool asOrdinaryUser = false);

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
