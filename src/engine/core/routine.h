// Routines: C++20 coroutines owned by a component, resumed by the frame loop.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <source_location>
#include <utility>

namespace fd {

class Routine {
public:
    struct promise_type {
        // Captured where the coroutine is created, so a fault names the routine.
        explicit promise_type(std::source_location loc = std::source_location::current())
            : where(loc.function_name()) {}

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        const char* where;
        uint32_t slot = 0;
        uint32_t gen = 0;
        std::exception_ptr error;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

enum class Clock { Scaled, Real };

struct WaitFor {
    double seconds;
    Clock clock;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits in scaled game time: stands still while the time scale is 0. A wait always
// lasts at least until the next frame.
inline WaitFor wait(double seconds) { return {seconds, Clock::Scaled}; }
inline WaitFor wait_real(double seconds) { return {seconds, Clock::Real}; }
inline WaitFor next_frame() { return {0.0, Clock::Real}; }

}  // namespace fd
