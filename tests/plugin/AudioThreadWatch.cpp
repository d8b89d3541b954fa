/*
 * Counts the heap and lock calls that one thread makes while an AudioThreadWatch is alive. The
 * functions defined here take the place of the C library's in the whole program: they note the
 * call if the calling thread is being watched, then forward it to glibc. The watch's constructor
 * clears the thread's counters and raises its flag, and the destructor lowers the flag. Where the
 * replacements are compiled out the counters stay at zero, so a zero means something only if
 * isAvailable() is true.
 */
#include "support/AudioThreadWatch.h"

#include <cerrno>
#include <cstddef>
#include <pthread.h>

// Sanitizers replace the heap and the lock functions themselves; replacing them here as well
// would take their bookkeeping away.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define CINDRAL_SANITIZED 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #define CINDRAL_SANITIZED 1
 #endif
#endif

#if ! defined (CINDRAL_SANITIZED) && defined (__GLIBC__) && defined (__x86_64__)
 #define CINDRAL_WATCHES_AUDIO_THREAD 1
#else
 #define CINDRAL_WATCHES_AUDIO_THREAD 0
#endif

namespace
{
    // Kept per thread, so what other threads allocate or lock during a watch is not counted, and
    // the counters need no lock of their own.
    thread_local bool watching = false;
    thread_local cindral::test::AudioThreadCounts seen;
}

#if CINDRAL_WATCHES_AUDIO_THREAD

// The replacements forward to glibc's own allocator and locks, so memory taken before or
// outside a watch is freed by the same allocator. glibc keeps its lock functions under
// versioned second names, which these declarations bind to.
extern "C"
{
    void* __libc_malloc (std::size_t) noexcept;
    void* __libc_calloc (std::size_t, std::size_t) noexcept;
    void* __libc_realloc (void*, std::size_t) noexcept;
    void* __libc_memalign (std::size_t, std::size_t) noexcept;
    void __libc_free (void*) noexcept;

    int cindralGlibcMutexLock (pthread_mutex_t*) noexcept;
    int cindralGlibcMutexTrylock (pthread_mutex_t*) noexcept;
    int cindralGlibcRwlockRdlock (pthread_rwlock_t*) noexcept;
    int cindralGlibcRwlockWrlock (pthread_rwlock_t*) noexcept;
}

// GLIBC_2.2.5 is the base symbol version of glibc on x86-64; other architectures start at other
// versions, hence the architecture check above.
__asm__ (".symver cindralGlibcMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__ (".symver cindralGlibcMutexTrylock, __pthread_mutex_trylock@GLIBC_2.2.5");
__asm__ (".symver cindralGlibcRwlockRdlock, __pthread_rwlock_rdlock@GLIBC_2.2.5");
__asm__ (".symver cindralGlibcRwlockWrlock, __pthread_rwlock_wrlock@GLIBC_2.2.5");

namespace
{
    void noteAllocation() noexcept
    {
        // Runs inside malloc, so it must not allocate or lock, or it would call itself.
        if (watching)
            ++seen.allocations;
    }

    void noteLock() noexcept
    {
        if (watching)
            ++seen.locks;
    }
}

extern "C"
{
    void* malloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* memory, std::size_t size) noexcept
    {
        // Counts as one allocation whatever glibc does with the block, and never as a free.
        noteAllocation();
        return __libc_realloc (memory, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        // Goes through memalign, which does the counting; noting it here too would count it twice.
        return memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        // An alignment of 24 passes the first test, 24 % 8 being 0, but fails the second, as 24 &
        // 23 is 16. A refused call is not counted and leaves *result alone.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        auto* memory = memalign (alignment, size);
        if (memory == nullptr)
            return ENOMEM;

        *result = memory;
        return 0;
    }

    void free (void* memory) noexcept
    {
        // Freeing null does no work, so it is not counted.
        if (watching && memory != nullptr)
            ++seen.frees;
        __libc_free (memory);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        noteLock();
        return cindralGlibcMutexLock (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
    {
        // Counted whether or not the lock is obtained.
        noteLock();
        return cindralGlibcMutexTrylock (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
    {
        noteLock();
        return cindralGlibcRwlockRdlock (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
    {
        noteLock();
        return cindralGlibcRwlockWrlock (lock);
    }
}

#endif

namespace cindral::test
{

AudioThreadWatch::AudioThreadWatch() noexcept
{
    seen = {};
    watching = true;
}

AudioThreadWatch::~AudioThreadWatch()
{
    watching = false;
}

AudioThreadCounts AudioThreadWatch::counts() const noexcept
{
    // Reads the calling thread's counters, so it has to be called on the watched thread.
    return seen;
}

bool AudioThreadWatch::isAvailable() noexcept
{
    return CINDRAL_WATCHES_AUDIO_THREAD != 0;
}

} // namespace cindral::test
