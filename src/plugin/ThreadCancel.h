#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #include <pthread.h>
#endif

namespace cindral
{

/** A JACK host closing its client cancels the process thread, asynchronously, and the thread
    unwinds from wherever it is. Unwinding through a noexcept function (the framework's
    oversampler and much of its plug-in wrappers are) ends the whole host in std::terminate. So
    the audio path runs with cancelling held off, and a cancel that arrived meanwhile takes
    effect when allowThreadCancel hands the previous settings back, in a frame the thread
    unwinds through cleanly.

    Held off twice over: made deferred, since the C library's handler of an asynchronous cancel
    that is already on its way acts on the type alone, and disabled. */
struct ThreadCancelSettings
{
    int state = 0, type = 0;
};

inline ThreadCancelSettings holdOffThreadCancel() noexcept
{
    ThreadCancelSettings previous;
   #if JUCE_LINUX || JUCE_BSD
    pthread_setcanceltype (PTHREAD_CANCEL_DEFERRED, &previous.type);
    pthread_setcancelstate (PTHREAD_CANCEL_DISABLE, &previous.state);
   #endif
    return previous;
}

/** Not noexcept, and never to be called from a destructor: the cancel may unwind from here. */
inline void allowThreadCancel (ThreadCancelSettings previous)
{
   #if JUCE_LINUX || JUCE_BSD
    pthread_setcancelstate (previous.state, nullptr);
    pthread_setcanceltype (previous.type, nullptr);
   #else
    juce::ignoreUnused (previous);
   #endif
}

} // namespace cindral
