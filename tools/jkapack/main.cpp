// jkapack: packs a folder into a .jka archive the game reads in place of that folder.
//
//   jkapack [--key TEXT] [--store] FOLDER ARCHIVE
//
// Without --key the archive gets the game's built-in key, which is what the game opens. Members
// are packed where that makes them smaller; --store keeps every member as it is.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "archive/jka_writer.h"

namespace {

int Usage() {
    std::fputs("usage: jkapack [--key TEXT] [--store] FOLDER ARCHIVE\n", stderr);
    return 2;
}

bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Written beside the target and renamed over it, so a game never sees half an archive.
    const std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    jka::PackOptions options;
    std::string folder;
    std::string archivePath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--key" && i + 1 < argc) {
            // The text itself is never echoed.
            options.key = jka::KeyFromText(argv[++i]);
        } else if (arg == "--store") {
            options.compress = false;
        } else if (arg.rfind("--", 0) == 0) {
            return Usage();
        } else if (folder.empty()) {
            folder = arg;
        } else if (archivePath.empty()) {
            archivePath = arg;
        } else {
            return Usage();
        }
    }
    if (folder.empty() || archivePath.empty()) return Usage();

    std::string error;
    std::optional<jka::PackNode> root = jka::ReadFolder(folder, &error);
    if (!root) {
        std::fprintf(stderr, "jkapack: %s\n", error.c_str());
        return 1;
    }
    std::optional<std::vector<uint8_t>> archive = jka::BuildArchive(*root, options, &error);
    if (!archive) {
        std::fprintf(stderr, "jkapack: %s\n", error.c_str());
        return 1;
    }
    if (!WriteFileReplacing(archivePath, *archive)) {
        std::fprintf(stderr, "jkapack: cannot write %s: %s\n", archivePath.c_str(),
                     std::strerror(errno));
        return 1;
    }
    return 0;
}
