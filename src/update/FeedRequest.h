#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

namespace cindral
{

/** One GET of the update feed that another thread can cancel at any moment, so that stopping the
    update check never waits for the network: cancel() returns at once and a running read()
    returns within a few milliseconds.

    Besides the connection time-out, the whole request, body included, has one deadline, and at
    most maxBodyBytes + 1 bytes are read (one more than a feed may hold, so an oversized body still
    shows as such). Redirects are followed to https addresses only. */
class FeedRequest
{
public:
    static constexpr size_t maxBodyBytes = 64 * 1024;
    static constexpr int connectionTimeoutMs = 8000;
    static constexpr int defaultDeadlineMs = 15000;
    static constexpr int maxRedirects = 3;

    /** The schemes the first address may use. Only tests, whose servers on 127.0.0.1 speak plain
        http, ask for more than https; a redirect is followed to https in either case. */
    enum class FirstAddress
    {
        httpsOnly,
        httpOrHttps
    };

    explicit FeedRequest (int deadlineMs = defaultDeadlineMs);

    /** The body of a completed transfer, the first maxBodyBytes + 1 bytes of an oversized one,
        or nothing (refused scheme or redirect, failure, deadline, cancellation). Worker thread. */
    juce::String read (const juce::URL& url, FirstAddress firstAddress = FirstAddress::httpsOnly);

    /** Any thread, at any time, also before read() starts: read() returns nothing at once. */
    void cancel();

private:
    /** The platform's transfer in progress (libcurl, or WinINet through JUCE on Windows). */
    class Transfer;

    bool begin (Transfer& transfer);
    void end();

    const int deadlineMs;
    std::atomic<bool> cancelled { false };

    /** Guards the transfer that cancel() interrupts while read() waits on it. */
    std::mutex activeLock;
    Transfer* active = nullptr;

    JUCE_DECLARE_NON_COPYABLE (FeedRequest)
};

} // namespace cindral
