#pragma once

namespace cindral::test
{

/** Heap calls and mutex locks seen on one thread. */
struct AudioThreadCounts
{
    long long allocations = 0;
    long long frees = 0;
    long long locks = 0;

    bool any() const noexcept { return allocations + frees + locks > 0; }
};

/** Counts the heap calls (malloc and its family, which operator new goes through) and mutex
    locks the calling thread makes while the watch lives. The test binary replaces those
    functions to count them; a sanitizer build owns them instead, and the watch sees nothing. */
class AudioThreadWatch
{
public:
    AudioThreadWatch() noexcept;
    ~AudioThreadWatch();

    AudioThreadCounts counts() const noexcept;

    /** False in sanitizer builds, where nothing is counted. */
    static bool isAvailable() noexcept;

    AudioThreadWatch (const AudioThreadWatch&) = delete;
    AudioThreadWatch& operator= (const AudioThreadWatch&) = delete;
};

} // namespace cindral::test
