// While one of these lives, every write that would take a file beyond the given size fails, as it
// does on a full card.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace test {

class full_disk {
public:
    explicit full_disk(rlim_t largest_file)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        const rlimit limit = {largest_file, previous_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    full_disk(const full_disk &) = delete;
    full_disk &operator=(const full_disk &) = delete;
    ~full_disk() { setrlimit(RLIMIT_FSIZE, &previous_); }

private:
    rlimit previous_;
};

} // namespace test
