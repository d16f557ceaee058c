// Run under the emulator of a cross build: fails unless every shared object
// mapped into the program (the loader, libc, libm, libstdc++, libgcc_s)
// comes from the cross runtime's root. qemu-user's -L prefix is only a
// fallback: where the machine holds the same paths for a foreign
// architecture of its own (libc6:arm64, say), the cross loader finds that
// libc first, and the test programs then run on a mix of two C libraries.
//
//   runtime_libraries ROOT      e.g. /usr/s390x-linux-gnu
//
// The loader's own names for the objects (dl_iterate_phdr) are what it
// opened, before the emulator redirected the path; /proc/self/maps, which
// qemu-user answers from the host's mappings, names the files actually
// mapped, and is what is checked.
#include <link.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

int PrintLoaderName(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && info->dlpi_name[0]) std::printf("loader: %s\n", info->dlpi_name);
    return 0;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: runtime_libraries ROOT\n");
        return 2;
    }
    const std::string root = std::string(argv[1]) + "/";
    const std::string self = BaseName(argv[0]);
    dl_iterate_phdr(PrintLoaderName, nullptr);

    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) {
        std::printf("cannot read /proc/self/maps\n");
        return 1;
    }
    std::set<std::string> files;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        // address perms offset device inode path
        const char* path = std::strchr(line, '/');
        if (!path) continue;
        std::string p(path);
        while (!p.empty() && (p.back() == '\n' || p.back() == ' ')) p.pop_back();
        if (BaseName(p) != self) files.insert(p);
    }
    std::fclose(maps);

    int outside = 0;
    bool sawLibc = false, sawLibstdcxx = false;
    for (const std::string& f : files) {
        const bool inRoot = f.compare(0, root.size(), root) == 0;
        std::printf("mapped: %s%s\n", f.c_str(), inRoot ? "" : "   <- outside the cross root");
        if (!inRoot) ++outside;
        const std::string name = BaseName(f);
        sawLibc |= name.rfind("libc.so", 0) == 0;
        sawLibstdcxx |= name.rfind("libstdc++.so", 0) == 0;
    }
    // No libc among the mappings means this check saw nothing, not that
    // all is well.
    if (!sawLibc || !sawLibstdcxx) {
        std::printf("libc or libstdc++ not among the mapped files\n");
        return 1;
    }
    std::printf("%zu shared objects, %d from outside %s\n", files.size(), outside, root.c_str());
    return outside == 0 ? 0 : 1;
}
