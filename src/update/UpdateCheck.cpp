/*
 * Asks the update feed for the latest release on a background thread and keeps the answer when it
 * is newer than the running version. start() creates a Worker, whose run() fetches the body, has
 * parseUpdateInfo() judge it, publishes the result and posts the listener call to the message
 * thread. The lock guards the fetch function, the result and the started flag, which both threads
 * use. stop() joins the worker and allows another start().
 */
#include "update/UpdateCheck.h"

#include "shared/UntrustedText.h"

#include <juce_events/juce_events.h>

#include <utility>

namespace cindral
{

namespace
{
    constexpr const char* kFeedPath = "/downloads/cindral/latest.json";
    constexpr const char* kDefaultPagePath = "/vsts/cindral/";
    constexpr const char* kRunningVersion = JucePlugin_VersionString;
    constexpr const char* kWorkerName = "Cindral update";
    constexpr int kWaitForeverMs = -1;
    constexpr int kMaxFeedNesting = 16;
    constexpr juce::juce_wchar kByteOrderMark = 0xfeff;

    juce::String buildHostUrl (const char* path)
    {
        return juce::String ("https://") + CINDRAL_UPDATE_HOST + path;
    }

    /** An empty host leaves the feed address empty, which no request reads. */
    juce::URL buildFeedUrl()
    {
       #ifdef CINDRAL_TEST_FEED_PORT_VARIABLE
        // Test builds only: a host-level test's own server, on this machine and nowhere else.
        const auto port = juce::SystemStats::getEnvironmentVariable (CINDRAL_TEST_FEED_PORT_VARIABLE, {}).getIntValue();
        // An unset or non-numeric variable reads as 0 and falls through to the build's own host.
        if (port > 0 && port <= 65535)
            return juce::URL ("https://127.0.0.1:" + juce::String (port) + kFeedPath);
       #endif

        return juce::String (CINDRAL_UPDATE_HOST).isEmpty() ? juce::URL() : juce::URL (buildHostUrl (kFeedPath));
    }

    juce::String readBuildFeed (FeedRequest& request)
    {
        return request.read (buildFeedUrl());
    }

    /** The leading digits without leading zeros, so numbers of any length compare as text. */
    juce::String leadingNumber (const juce::String& component)
    {
        // "07-beta" gives "7", while "0" and "beta" both give an empty text and so count as equal.
        return component.initialSectionContainingOnly ("0123456789").trimCharactersAtStart ("0");
    }

    int compareNumbers (const juce::String& a, const juce::String& b)
    {
        // Without leading zeros the longer number is the larger: "10" beats "9", which a plain
        // text comparison would reverse.
        if (a.length() != b.length())
            return a.length() < b.length() ? -1 : 1;

        const auto order = a.compare (b);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }

    juce::String stripByteOrderMarks (const juce::String& text)
    {
        auto stripped = text.trim();
        // Trimming after each mark also removes white space between several marks.
        while (stripped.startsWithChar (kByteOrderMark))
            stripped = stripped.substring (1).trim();
        return stripped;
    }

    /** How deeply arrays and objects nest outside strings. The JSON parser recurses once per
        level, so a small body of brackets alone would otherwise exhaust the stack. */
    int nestingDepth (const juce::String& text)
    {
        int depth = 0, deepest = 0;
        bool inString = false, escaped = false;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (inString)
            {
                inString = escaped || c != '"';
                escaped = ! escaped && c == '\\';
            }
            else if (c == '"')
            {
                inString = true;
            }
            else if (c == '[' || c == '{')
            {
                deepest = juce::jmax (deepest, ++depth);
            }
            else if (c == ']' || c == '}')
            {
                --depth;
            }
        }

        return deepest;
    }

    /** Only a web address may reach the browser; any other scheme could start something else. */
    bool isWebAddress (const juce::String& url)
    {
        return url.startsWithIgnoreCase ("https://") || url.startsWithIgnoreCase ("http://");
    }
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto partsA = juce::StringArray::fromTokens (a.trim(), ".", {});
    const auto partsB = juce::StringArray::fromTokens (b.trim(), ".", {});

    // Indexing past the end of a StringArray yields an empty string, which compares like "0". The
    // first differing component decides, and any suffix after its digits is ignored.
    for (int i = 0; i < juce::jmax (partsA.size(), partsB.size()); ++i)
        if (const auto order = compareNumbers (leadingNumber (partsA[i]), leadingNumber (partsB[i])); order != 0)
            return order;

    return 0;
}

UpdateInfo parseUpdateInfo (const juce::String& text, const juce::String& currentVersion)
{
    // The depth has to be checked before parsing, since the parser is what recurses. An oversized
    // body arrives cut to one byte over the limit, so the size test still rejects it.
    if (! isValidUtf8 (text) || storedBytes (text) > FeedRequest::maxBodyBytes || nestingDepth (text) > kMaxFeedNesting)
        return {};

    const auto json = juce::JSON::parse (stripByteOrderMarks (text));
    // Text that fails to parse gives a void value, which ends here as well.
    if (! json.isObject())
        return {};

    const auto version = json.getProperty ("version", {}).toString().trim();
    if (version.isEmpty() || compareVersions (version, currentVersion) <= 0)
        return {};

    const auto page = json.getProperty ("page", {}).toString();
    // An unusable page only swaps in the default address; the update is still reported.
    return { true, version, isWebAddress (page) ? page : UpdateCheck::getDefaultPageUrl() };
}

UpdateCheck::Worker::Worker (UpdateCheck& ownerToUse)
    : juce::Thread (kWorkerName),
      owner (ownerToUse),
      ownerReference (&ownerToUse)
{
}

UpdateCheck::Worker::~Worker()
{
    // The exit flag is set before the request is cancelled, so run() already sees it when the
    // fetch returns. Waiting before cancelling would last as long as the request does.
    signalThreadShouldExit();
    request.cancel();
    waitForThreadToExit (kWaitForeverMs);
}

void UpdateCheck::Worker::run()
{
    // getFetch() returns a copy, so the lock is not held during the request and getInfo() stays
    // quick.
    const auto body = owner.getFetch() (request);
    if (threadShouldExit())
        return;

    const auto info = parseUpdateInfo (body, kRunningVersion);
    if (! info.available || threadShouldExit())
        return;

    // Published before the message is posted, so a listener that calls getInfo() finds the result.
    owner.publish (info);

    // The message may run after the worker or even the owner is gone, so it captures the weak
    // reference and not this. It can also arrive after stop().
    juce::MessageManager::callAsync ([check = ownerReference]
    {
        if (check != nullptr && check->listener)
            check->listener();
    });
}

UpdateCheck::UpdateCheck()
    : fetch (readBuildFeed)
{
}

UpdateCheck::~UpdateCheck()
{
    // The worker is declared before the fetch function and the result, so default destruction
    // would free those while its thread could still use them.
    stop();
}

UpdateCheck& UpdateCheck::getInstance()
{
    static UpdateCheck instance;
    return instance;
}

void UpdateCheck::start()
{
    {
        const juce::ScopedLock scopedLock (lock);
        if (started)
            return;

        // The flag stays set after the worker finishes; only stop() clears it, which keeps it to
        // one request per period.
        started = true;
    }

    // A worker still held from before stops and is deleted as it goes out of scope.
    const auto replaced = std::exchange (worker, std::make_unique<Worker> (*this));
    worker->startThread (juce::Thread::Priority::background);
}

void UpdateCheck::stop()
{
    // Joined without holding the lock: run() takes it in getFetch() and publish(), so waiting
    // under it could deadlock.
    worker.reset();

    const juce::ScopedLock scopedLock (lock);
    started = false;
}

UpdateInfo UpdateCheck::getInfo() const
{
    // stop() leaves the result in place, so an answer from an earlier period remains until another
    // is published.
    const juce::ScopedLock scopedLock (lock);
    return result;
}

void UpdateCheck::setFetch (Fetch newFetch)
{
    const juce::ScopedLock scopedLock (lock);
    fetch = newFetch ? std::move (newFetch) : Fetch (readBuildFeed);
}

UpdateCheck::Fetch UpdateCheck::getFetch() const
{
    const juce::ScopedLock scopedLock (lock);
    return fetch;
}

void UpdateCheck::publish (const UpdateInfo& info)
{
    const juce::ScopedLock scopedLock (lock);
    result = info;
}

juce::String UpdateCheck::getDefaultPageUrl()
{
    return buildHostUrl (kDefaultPagePath);
}

} // namespace cindral
