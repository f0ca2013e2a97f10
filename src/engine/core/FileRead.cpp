/*
 * Loads a whole regular file into memory under a byte limit. The checks use fstat on the open
 * descriptor, so they concern the same file that is then read. The size found there is only a
 * first guess: reading goes on until the end of the file, and the limit is tested again
 * afterwards. The caller's string is replaced on success alone.
 */
#include "engine/core/FileRead.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

bool ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                     std::string& error) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path.string() + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = path.string() + ": not a regular file";
        return false;
    }
    if (static_cast<std::size_t>(st.st_size) > maxBytes) {
        close(fd);
        error = path.string() + ": " + std::to_string(st.st_size) + " bytes, more than the limit of " +
                std::to_string(maxBytes);
        return false;
    }
    std::string text;
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t used = 0;
    while (true) {
        if (used == text.size()) {
            // The file grew since fstat: read on, within the limit.
            if (text.size() > maxBytes) break;
            // One byte past the limit is enough to prove the file too large. A 10-byte file under
            // a limit of 100 grows the buffer from 10 to 101, and the next read returns 0.
            text.resize(std::min(maxBytes + 1, text.size() * 2 + 4096));
        }
        ssize_t n = read(fd, text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The message is built before close, which may change errno.
            error = path.string() + ": cannot be read (" + std::strerror(errno) + ")";
            close(fd);
            return false;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    close(fd);
    if (used > maxBytes) {
        error = path.string() + ": more than the limit of " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    text.resize(used);
    out = std::move(text);
    return true;
}

}  // namespace engine
