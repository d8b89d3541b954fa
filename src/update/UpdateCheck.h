#pragma once

#include "update/FeedRequest.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace cindral
{

/** What the editor shows about a newer release. */
struct UpdateInfo
{
    bool available = false;
    juce::String latestVersion;
    juce::String pageUrl;
};

/** -1, 0 or 1 as dotted version a is older than, equal to or newer than b; a missing component
    counts as 0, so "1.5" equals "1.5.0" and "1.10" is newer than "1.9". */
int compareVersions (const juce::String& a, const juce::String& b);

/** Reads a feed body; available only when it names a version newer than currentVersion. A body
    over the feed size limit, or a page that is not a web address, is not trusted. */
UpdateInfo parseUpdateInfo (const juce::String& text, const juce::String& currentVersion);

/** The process-wide question for the latest released version: one background request in each
    period during which plug-in instances exist, its answer kept for any editor opened later. */
class UpdateCheck
{
public:
    /** Returns the feed's body, or nothing, reading it through the worker's request so that
        stopping can cancel it. Runs on the worker thread. */
    using Fetch = std::function<juce::String (FeedRequest&)>;

    class Worker : public juce::Thread
    {
    public:
        explicit Worker (UpdateCheck& owner);

        /** Cancels the request, then waits for the thread: never killed, which could leave the
            network library and JUCE in an undefined state. */
        ~Worker() override;

        void run() override;

    private:
        UpdateCheck& owner;
        juce::WeakReference<UpdateCheck> ownerReference;
        FeedRequest request;
    };

    UpdateCheck();
    ~UpdateCheck();

    static UpdateCheck& getInstance();

    /** Starts a worker unless one was started in this period. Message thread. */
    void start();

    /** Ends the period: the request is cancelled, the worker is stopped (in a few milliseconds,
        whatever the network does) and the next start asks again. Message thread. */
    void stop();

    UpdateInfo getInfo() const;

    /** Replaces where the worker reads the feed (tests serve it from 127.0.0.1); an empty function
        restores the build's own feed. Message thread, while no worker runs. */
    void setFetch (Fetch newFetch);

    /** The page offered when the feed names none. */
    static juce::String getDefaultPageUrl();

    /** Set by the editor while it exists; called on the message thread after a result arrives. */
    std::function<void()> listener;

private:
    Fetch getFetch() const;
    void publish (const UpdateInfo& info);

    juce::CriticalSection lock;
    std::unique_ptr<Worker> worker;
    Fetch fetch;
    UpdateInfo result;
    bool started = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateCheck)
    JUCE_DECLARE_NON_COPYABLE (UpdateCheck)
};

} // namespace cindral
