// A file descriptor that closes itself, and writing a whole buffer to one.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

namespace platform {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fFd(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : fFd(std::exchange(o.fFd, -1)) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        if (this != &o) {
            Reset();
            fFd = std::exchange(o.fFd, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const { return fFd; }
    bool Valid() const { return fFd >= 0; }
    // Closes now and tells whether the close succeeded (a write error can surface here).
    bool Close() {
        if (fFd < 0) return true;
        int rc = ::close(std::exchange(fFd, -1));
        return rc == 0;
    }
    void Reset() { Close(); }

private:
    int fFd = -1;
};

// Writes all bytes, continuing after partial writes and interruptions.
inline bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace platform
