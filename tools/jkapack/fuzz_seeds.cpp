// Writes the fuzz target's starting inputs: small archives from the packer, unmasked, in every
// version, with stored and packed members and nested folders.
#include <cstdio>
#include <string>

#include "archive/jka_writer.h"

namespace {

// Makes a file member. The bytes are copied by range, so values such as 0x80 pass through
// unchanged.
jka::PackNode Node(const std::string& name, std::string content) {
    jka::PackNode node;
    node.name = name;
    node.data.assign(content.begin(), content.end());
    return node;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: archive_fuzz_seeds FOLDER\n", stderr);
        return 2;
    }
    jka::PackNode story;
    story.name = "story";
    story.isDirectory = true;
    // A long run and a repeating pair give the packer something to shrink; the one-byte member
    // leaves it nothing to gain.
    story.children = {Node("lines.txt", std::string(300, 'a') + "bcbcbcbcbc"), Node("x", "1")};
    jka::PackNode root;
    root.isDirectory = true;
    root.children = {Node("TITLE.PNG", "\x89PNG not really"),
                     Node("select.wav", std::string(900, '\x80')), story};
    // Counts up to the newest version, so a new one gets its seed without a change here.
    for (uint16_t version = 0; version <= jka::kNewestVersion; ++version) {
        jka::PackOptions options;
        options.version = version;
        auto bytes = jka::BuildArchive(root, options, nullptr);
        if (!bytes) return 1;
        // The archive comes out of the packer masked. Masking again with the same key and offset
        // takes that off, and the target puts it back on before opening.
        jka::Mask(bytes->data(), bytes->size(), 0, options.key);
        const std::string path = std::string(argv[1]) + "/seed-v" + std::to_string(version);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return 1;
        std::fwrite(bytes->data(), 1, bytes->size(), file);
        std::fclose(file);
    }
    return 0;
}
