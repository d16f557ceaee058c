// Where the command's output goes: a plain file is replaced whole or not at
// all; anything else (a FIFO, a device, a file with other hard links,
// standard output) is written as it is, and what a link names is written
// through it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "command_support.h"

namespace kvcodeone::testing {
namespace {

bool IsPng(const std::string& bytes) { return bytes.compare(0, 4, "\x89PNG") == 0; }

struct stat StatOf(const std::string& path, bool follow = true) {
    struct stat st {};
    if (follow)
        ::stat(path.c_str(), &st);
    else
        ::lstat(path.c_str(), &st);
    return st;
}

TEST(CommandOutput, FifoIsWrittenForItsReader) {
    TempDir dir;
    const std::string fifo = dir / "out.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader opens without waiting for a writer, and gives up after ten
    // seconds: a command that replaces the FIFO never writes to it.
    std::string received;
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::thread reader([&] {
        char buffer[4096];
        for (int waited = 0; waited < 1000;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                received.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 && !received.empty()) {
                break;  // the writer has closed it
            } else {
                ::usleep(10000);
                ++waited;
            }
        }
    });
    const auto r = RunCommand({"write", "HELLO", fifo});
    reader.join();
    ::close(fd);
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_TRUE(IsPng(received));
    EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
}

TEST(CommandOutput, LinksAreWrittenThrough) {
    TempDir dir;
    // A symbolic link to a file, and one to a file not there yet.
    WriteFileBytes(dir / "target.png", "old");
    ASSERT_EQ(::symlink("target.png", (dir / "link.png").c_str()), 0);
    ASSERT_EQ(::symlink("new.png", (dir / "dangling.png").c_str()), 0);
    EXPECT_EQ(RunCommand({"write", "HELLO", dir / "link.png"}).exit, 0);
    EXPECT_EQ(RunCommand({"write", "HELLO", dir / "dangling.png"}).exit, 0);
    EXPECT_TRUE(S_ISLNK(StatOf(dir / "link.png", false).st_mode));
    EXPECT_TRUE(S_ISLNK(StatOf(dir / "dangling.png", false).st_mode));
    EXPECT_TRUE(IsPng(ReadFileBytes(dir / "target.png")));
    EXPECT_TRUE(IsPng(ReadFileBytes(dir / "new.png")));
    // A file with another hard link stays one file with it.
    WriteFileBytes(dir / "a.png", "old");
    ASSERT_EQ(::link((dir / "a.png").c_str(), (dir / "b.png").c_str()), 0);
    EXPECT_EQ(RunCommand({"write", "HELLO", dir / "a.png"}).exit, 0);
    EXPECT_EQ(StatOf(dir / "a.png").st_ino, StatOf(dir / "b.png").st_ino);
    EXPECT_EQ(StatOf(dir / "a.png").st_nlink, 2u);
    EXPECT_TRUE(IsPng(ReadFileBytes(dir / "b.png")));
}

TEST(CommandOutput, DevicesAndStandardOutputAreWrittenNotReplaced) {
    TempDir dir;
    // Device nodes of our own (the null and the full device), where we may make them.
    const bool nodes = ::mknod((dir / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0 &&
                       ::mknod((dir / "full").c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;
    if (nodes) {
        const auto toNull = RunCommand({"write", "-t", "png", "HELLO", dir / "null"});
        EXPECT_EQ(toNull.exit, 0) << toNull.err;
        EXPECT_TRUE(S_ISCHR(StatOf(dir / "null").st_mode));
        const auto toFull = RunCommand({"write", "-t", "png", "HELLO", dir / "full"});
        EXPECT_EQ(toFull.exit, 6);
        EXPECT_NE(toFull.err.find("No space left on device"), std::string::npos) << toFull.err;
        EXPECT_TRUE(S_ISCHR(StatOf(dir / "full").st_mode));
    }
    // Standard output, as - and through a link of our own to it (as
    // /dev/stdout is, which a faulty command run as root would replace).
    ASSERT_EQ(::symlink("/proc/self/fd/1", (dir / "stdout.png").c_str()), 0);
    for (const std::string& name : {std::string("-"), dir / "stdout.png"}) {
        const auto r = RunCommand({"write", "HELLO", "-o", name});
        EXPECT_EQ(r.exit, 0) << name << ": " << r.err;
        EXPECT_TRUE(IsPng(r.out)) << name;
    }
    EXPECT_TRUE(S_ISLNK(StatOf(dir / "stdout.png", false).st_mode));
    if (!nodes) GTEST_SKIP() << "no device nodes may be made here: only standard output checked";
}

TEST(CommandOutput, ReadOnlyFileOfAnOrdinaryUserIsRefused) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);  // the folder writable by anyone, the file by nobody
    WriteFileBytes(dir / "kept.png", "kept");
    ASSERT_EQ(::chmod((dir / "kept.png").c_str(), 0444), 0);
    if (RunCommand({"--version"}, "", {.asOrdinaryUser = true}).exit != 0)
        GTEST_SKIP() << "the command cannot run as an ordinary user here";
    const auto r = RunCommand({"write", "HELLO", dir / "kept.png"}, "", {.asOrdinaryUser = true});
    EXPECT_EQ(r.exit, 6) << r.err;
    EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(dir / "kept.png"), "kept");
    EXPECT_EQ(StatOf(dir / "kept.png").st_mode & 0777, 0444u);
}

}  // namespace
}  // namespace kvcodeone::testing
