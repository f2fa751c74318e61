#include "support/fake_device.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// Never destroyed, since exit handlers make requests too.
std::vector<test::ioctl_hook *> &hooks()
{
    static auto *list = new std::vector<test::ioctl_hook *>;
    return *list;
}

} // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list arguments;
    va_start(arguments, request);
    void *argument = va_arg(arguments, void *);
    va_end(arguments);

    struct stat status = {};
    fstat(fd, &status);
    for (const test::ioctl_hook *hook : hooks()) {
        if (hook->device != status.st_dev || hook->inode != status.st_ino)
            continue;
        if (hook->answer(request, argument))
            return 0;
        errno = EINVAL;
        return -1;
    }
    return syscall(SYS_ioctl, fd, request, argument);
}

namespace test {

ioctl_hook::ioctl_hook(const std::string &path, handler handle) : answer(std::move(handle))
{
    struct stat status = {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    device = status.st_dev;
    inode = status.st_ino;
    hooks().push_back(this);
}

ioctl_hook::~ioctl_hook()
{
    std::erase(hooks(), this);
}

fake_node::fake_node(std::string link) : path(std::move(link))
{
    far_end = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_TRUE(far_end >= 0 && grantpt(far_end) == 0 && unlockpt(far_end) == 0);
    near_end = open(ptsname(far_end), O_RDWR | O_NOCTTY);

    termios settings = {};
    tcgetattr(near_end, &settings);
    cfmakeraw(&settings);
    tcsetattr(near_end, TCSANOW, &settings);

    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::create_symlink(ptsname(far_end), path);
}

fake_node::~fake_node()
{
    unlink(path.c_str());
    close(near_end);
    close(far_end);
}

void fake_node::send_bytes(const void *data, size_t size) const
{
    const auto waiting = [&] {
        int count = 0;
        syscall(SYS_ioctl, near_end, FIONREAD, &count);
        return static_cast<size_t>(count);
    };
    const size_t expected = waiting() + size;
    ASSERT_EQ(write(far_end, data, size), static_cast<ssize_t>(size));
    while (waiting() < expected)
        usleep(100);
}

std::string fake_node::received() const
{
    std::string bytes;
    char buffer[4096];
    ssize_t size;
    while ((size = read(far_end, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, size);
    return bytes;
}

} // namespace test
