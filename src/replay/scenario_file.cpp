#include "replay/scenario_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace replay {

bool ReadScenarioFile(const std::string& path, std::string& text, std::string& error) {
    // Opened without waiting, so a FIFO with no writer does not hold the program up before the
    // check below turns it away.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const std::string tooLarge = "larger than " + gamefiles::SizeText(kMaxScenarioBytes);
    struct stat info {};
    bool ok = fstat(fd, &info) == 0;
    if (!ok) {
        error = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
        ok = false;
    } else if (uint64_t(info.st_size) > kMaxScenarioBytes) {
        error = tooLarge;
        ok = false;
    }
    text.clear();
    char buffer[65536];
    while (ok) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::strerror(errno);
            ok = false;
        } else if (got == 0) {
            break;
        } else if (text.size() + size_t(got) > kMaxScenarioBytes) {
            error = tooLarge;  // it grew while being read
            ok = false;
        } else {
            text.append(buffer, size_t(got));
        }
    }
    close(fd);
    if (!ok) text.clear();
    return ok;
}

}  // namespace replay
