// Runs a clean-up when a scope is left, for resources that have no owner type of their own:
//
//     const scope_guard release([&] { freeaddrinfo(list); });
#pragma once

#include <utility>

template <typename Action> class scope_guard {
public:
    [[nodiscard]] explicit scope_guard(Action action) : action_(std::move(action)) {}
    scope_guard(const scope_guard &) = delete;
    scope_guard &operator=(const scope_guard &) = delete;

    ~scope_guard()
    {
        if (armed_)
            action_();
    }

    // Keeps the resource after all: the action will not run.
    void dismiss() { armed_ = false; }

private:
    Action action_;
    bool armed_ = true;
};
