/*
 * These tests follow an update check from version comparison and feed parsing up to real requests
 * against a loopback server. UpdateCheck runs a replaceable fetch on a worker, parses the text it
 * returns, keeps a newer version for getInfo and notifies its listener through the message loop.
 * FeedRequest does the reading and enforces the scheme, size, deadline and cancellation rules. A
 * fetch and listener are set before start, and a notification arrives only while the test pumps
 * messages. The period tests use the one shared check, whose work follows the lifetime of the
 * processors, so they put its fetch back when done.
 */
#include "plugin/CindralProcessor.h"
#include "update/UpdateCheck.h"

#include "support/LoopbackFeedServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>

namespace cindral
{
namespace
{

using test::LoopbackFeedServer;
using Behaviour = LoopbackFeedServer::Behaviour;

constexpr auto kFeedPath = LoopbackFeedServer::feedPath;

/** The loopback servers speak plain http, which only a test may ask a request to start with. */
UpdateCheck::Fetch loopbackFetch (const juce::URL& url)
{
    // The URL is captured by value because the check keeps this function and calls it after
    // loopbackFetch has returned. The request comes from the check, which lets it cancel a read in
    // progress.
    return [url] (FeedRequest& request) { return request.read (url, FeedRequest::FirstAddress::httpOrHttps); };
}

// Pumps in slices of 10 ms and tests the condition between them. It returns the same way on
// success and on timeout, so callers assert the outcome afterwards. It must run on the message
// thread.
void runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

TEST (UpdateCheckVersions, CompareNumericallyByComponent)
{
    struct Case { const char* a; const char* b; int expected; };
    // Missing or non-numeric components count as zero, so "1.5" equals "1.5.0" and "1..5" equals
    // "1.0.5". Leading zeros and trailing letters do not matter: "1.05" equals "1.5" and "1.6beta"
    // equals "1.6". The last row has components of twenty digits, past what 64 bits hold, so they
    // cannot be compared by way of an integer type.
    const Case cases[] {
        { "1.5", "1.5.0", 0 },     { "1.10", "1.9", 1 },       { "1.5.4.1", "1.5.4", 1 },
        { "1.5", "1.5.4", -1 },    { "1.5.4", "1.5.4", 0 },    { " 1.6 ", "1.5.4", 1 },
        { "2", "10", -1 },         { "1.05", "1.5", 0 },       { "1.6beta", "1.6", 0 },
        { "x.y", "0.0", 0 },       { "", "0", 0 },             { "1..5", "1.0.5", 0 },
        { "1.99999999999999999999", "1.99999999999999999998", 1 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must negate the result, which also keeps equal versions at zero.
        EXPECT_EQ (compareVersions (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST (UpdateCheckFeed, NewerVersionsArePublishedWithTheirPage)
{
    struct Case { juce::String text; const char* version; juce::String page; };
    const auto defaultPage = UpdateCheck::getDefaultPageUrl();
    // The version is trimmed, and byte order marks or blanks before the JSON are skipped. A page
    // is kept only if it is http or https; a missing, empty or other one falls back to the default
    // page without losing the update. The rows full of brackets have them inside strings, one
    // after an escaped quote, where they must not count as nesting.
    const Case cases[] {
        { R"({"version":"1.5.5"})", "1.5.5", defaultPage },
        { R"({"version":"1.5.5","page":""})", "1.5.5", defaultPage },
        { R"({"version":"  1.6  ","page":"https://example.test/cindral?v=1.6"})", "1.6", "https://example.test/cindral?v=1.6" },
        { R"({"version":"1.5.4.1","page":"http://example.test/"})", "1.5.4.1", "http://example.test/" },
        { juce::String::fromUTF8 ("\xEF\xBB\xBF\r\n\n  \xEF\xBB\xBF{\"version\":\"2.0\"}\r\n\r\n"), "2.0", defaultPage },
        { R"({"version":"1.8","notes":{"fixes":[["a \"[["]]},"page":"https://example.test/[[[[[[[[[[[[[[[[[[[["})",
          "1.8", "https://example.test/[[[[[[[[[[[[[[[[[[[[" },
        { R"({"version":"1.7","page":"javascript:void 0"})", "1.7", defaultPage },
        { R"({"version":"1.7","page":"file:///etc/passwd"})", "1.7", defaultPage },
        { R"({"version":"1.7","page":"ftp://example.test/"})", "1.7", defaultPage },
    };

    for (const auto& c : cases)
    {
        const auto info = parseUpdateInfo (c.text, "1.5.4");
        EXPECT_TRUE (info.available) << c.text;
        EXPECT_EQ (info.latestVersion, c.version) << c.text;
        EXPECT_EQ (info.pageUrl, c.page) << c.text;
    }

    EXPECT_TRUE (defaultPage.startsWith ("https://"));
    EXPECT_TRUE (defaultPage.endsWith ("/vsts/cindral/"));
}

TEST (UpdateCheckFeed, AnythingElsePublishesNothing)
{
    // Well formed and newer than the current version, so only its length of over 70000 characters
    // can rule it out.
    const juce::String oversized = R"({"version":"9.9","padding":")" + juce::String::repeatedString ("x", 70000) + "\"}";
    // 65536 opening brackets: a parser that recursed once for each would go that many levels deep.
    const juce::String deeplyNested = juce::String::repeatedString ("[", 64 * 1024);
    // The final byte announces a four-byte UTF-8 sequence that never comes, behind a version that
    // would otherwise be offered.
    const char truncatedSequence[] = "{\"version\":\"9.9\"}\xF0";
    // Made without JUCE's UTF-8 reader, which asserts on such bytes, as bytes from a reply would
    // be if nothing checked them.
    const juce::String notUtf8 (juce::CharPointer_UTF8 (truncatedSequence),
                                juce::CharPointer_UTF8 (truncatedSequence + sizeof (truncatedSequence) - 1));

    // The first two rows are the current version and an older one. The others lack a usable
    // version, are not a JSON object, or are one of the three malformed texts built above.
    for (const auto& text : { juce::String (R"({"version":"1.5.4"})"), juce::String (R"({"version":"1.5"})"),
                              juce::String (R"({"version":""})"), juce::String (R"({"page":"https://example.test/"})"),
                              juce::String ("<html>404 Not Found</html>"), juce::String (R"(["1.6"])"),
                              juce::String (R"("1.6")"), juce::String ("1.6"), juce::String(), oversized, deeplyNested, notUtf8 })
    {
        const auto info = parseUpdateInfo (text, "1.5.4");
        EXPECT_FALSE (info.available) << text.substring (0, 60);
        EXPECT_TRUE (info.latestVersion.isEmpty());
    }
}

TEST (UpdateCheckWorker, FetchesTheFeedAndTellsTheListenerOnTheMessageThread)
{
    LoopbackFeedServer server (R"({"version":"1.6.0","page":"https://example.test/cindral-1.6"})");
    UpdateCheck check;
    check.setFetch (loopbackFetch (server.getUrl()));

    // Plain bools suffice because the listener runs on the message thread, the same one that pumps
    // and reads them here.
    bool notified = false, onMessageThread = false;
    check.listener = [&]
    {
        notified = true;
        onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    };

    check.start();
    // Returns as soon as the listener has run, so the ten seconds are spent only when the test is
    // about to fail.
    runMessageLoopUntil ([&] { return notified; });
    check.stop();

    EXPECT_TRUE (notified);
    EXPECT_TRUE (onMessageThread);
    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_EQ (server.getLastRequestLine(), juce::String ("GET ") + kFeedPath + " HTTP/1.1");

    const auto info = check.getInfo();
    EXPECT_TRUE (info.available);
    EXPECT_EQ (info.latestVersion, "1.6.0");
    EXPECT_EQ (info.pageUrl, "https://example.test/cindral-1.6");
}

TEST (UpdateCheckWorker, AFeedThatIsNotNewerStaysSilent)
{
    LoopbackFeedServer server (R"({"version":"1.5.4"})");
    UpdateCheck check;
    check.setFetch (loopbackFetch (server.getUrl()));

    bool notified = false;
    check.listener = [&] { notified = true; };

    check.start();
    // Well past the answer, so a worker that published would have done so before the stop.
    runMessageLoopUntil ([&] { return server.getRequestCount() > 0; });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    check.stop();
    // Pumps once more after the stop, so that a notification already queued would still show up in
    // the check below.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_FALSE (notified);
    EXPECT_FALSE (check.getInfo().available);
}

TEST (UpdateCheckWorker, ANotificationOutlivingItsCheckIsDropped)
{
    LoopbackFeedServer server (R"({"version":"1.6"})");
    // Declared outside the block so that a callback arriving after the check is gone would still
    // write to a live variable.
    bool notified = false;

    {
        UpdateCheck check;
        check.setFetch (loopbackFetch (server.getUrl()));
        check.listener = [&] { notified = true; };
        check.start();

        // The result is in, and its notification queued: the message loop has not run since.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        // Sleeps instead of pumping: the worker can finish and store its result, while the
        // notification stays in the queue until the check has been destroyed.
        while (! check.getInfo().available && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);
        ASSERT_TRUE (check.getInfo().available);

        check.stop();
    }

    // Now the queued message is delivered, with no check left to receive it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (notified);
}

TEST (UpdateCheckWorker, OnlyHttpsFeedsAreRead)
{
    LoopbackFeedServer server (R"({"version":"1.6"})");

    // Without a second argument, read accepts only https as the first address, so even the
    // loopback server's working http address yields nothing.
    for (const auto& url : { server.getUrl ("http"), server.getUrl ("file"), server.getUrl ("ftp"), juce::URL() })
        EXPECT_TRUE (FeedRequest().read (url).isEmpty()) << url.toString (false);

    EXPECT_EQ (server.getRequestCount(), 0);
}

TEST (UpdateCheckWorker, ReadsNoMoreThanTheFeedLimit)
{
    LoopbackFeedServer server (juce::String::repeatedString ("x", 300000));

    const auto body = FeedRequest().read (server.getUrl(), FeedRequest::FirstAddress::httpOrHttps);

    // One byte beyond 64 * 1024 = 65536 marks the feed as too long; a body cut at exactly 65536
    // could not be told from a complete one of that size.
    EXPECT_EQ (body.length(), 64 * 1024 + 1);
    EXPECT_FALSE (parseUpdateInfo (body, "1.5.4").available);
}

TEST (UpdateCheckPeriod, OneRequestWhileInstancesLiveAndANewOneAfterAllAreGone)
{
    // A processor left over from elsewhere would keep a period open, and the first one below would
    // then not begin a new one.
    ASSERT_EQ (CindralProcessor::getInstanceCount(), 0);

    // Atomic because the fetch increments it on the worker while this thread reads it.
    std::atomic<int> requests { 0 };
    auto& check = UpdateCheck::getInstance();
    check.setFetch ([&requests] (FeedRequest&) { ++requests; return juce::String(); });

    {
        CindralProcessor first;
        CindralProcessor second;
    }
    // The second instance joins the period the first one opened. The count is read without
    // waiting, so the fetch must have been called by the time the last instance is gone.
    EXPECT_EQ (requests.load(), 1);

    {
        CindralProcessor third;
    }
    EXPECT_EQ (requests.load(), 2);

    // The shared check outlives this test, and the fetch it holds refers to the local counter.
    check.setFetch ({});
}

// A firewall that drops traffic, or a server that stalls mid-body, must not hold up the host:
// destroying the last instance cancels the request rather than waiting for it.
TEST (UpdateCheckPeriod, DestroyingTheLastInstanceReturnsAtOnceWhateverTheServerDoes)
{
    ASSERT_EQ (CindralProcessor::getInstanceCount(), 0);

    struct Case
    {
        const char* name;
        Behaviour behaviour;
        const char* scheme;
    };

    // The two rows stall at different stages: before any HTTP is exchanged, and while the body is
    // being read.
    const Case cases[] {
        { "TLS handshake never answered", Behaviour::neverAnswer, "https" },
        { "half a body, then silence", Behaviour::stallHalfwayThroughTheBody, "http" },
    };

    auto& check = UpdateCheck::getInstance();

    for (const auto& c : cases)
    {
        LoopbackFeedServer server (R"({"version":"1.6.0","page":"https://example.test/"})", c.behaviour);
        check.setFetch (loopbackFetch (server.getUrl (c.scheme)));

        // Declared after the server, so it is destroyed first even when the ASSERT below leaves
        // the loop.
        auto processor = std::make_unique<CindralProcessor>();
        juce::Thread::sleep (50);
        // The request has to be stuck in the server before the timing starts; otherwise the
        // destructor might meet a request that has not yet connected.
        runMessageLoopUntil ([&] { return server.getStalledCount() > 0; }, 5000);
        ASSERT_EQ (server.getStalledCount(), 1) << c.name;

        const auto started = juce::Time::getMillisecondCounterHiRes();
        processor.reset();
        const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;

        std::cout << "[ measured ] destroying the last instance, " << c.name << ": " << elapsedMs
                  << " ms (the client spoke " << server.getMsUntilClientSpoke() << " ms after connecting)\n";
        EXPECT_LT (elapsedMs, 500.0) << c.name;
    }

    check.setFetch ({});
    // Neither cancelled request may publish, although the second one had already received half a
    // feed.
    EXPECT_FALSE (check.getInfo().available);
}

TEST (UpdateCheckRequest, AStalledBodyEndsAtTheDeadline)
{
    LoopbackFeedServer server (R"({"version":"1.6.0"})", Behaviour::stallHalfwayThroughTheBody);
    constexpr int kShortDeadlineMs = 300;

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto body = FeedRequest (kShortDeadlineMs).read (server.getUrl(), FeedRequest::FirstAddress::httpOrHttps);
    const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;

    // The half that did arrive is dropped, so a caller never gets a partial feed.
    EXPECT_TRUE (body.isEmpty());
    EXPECT_EQ (server.getRequestCount(), 1);
    // The deadline plus what a busy machine takes to notice it; far below the connection timeout.
    constexpr double kNoticeMs = 500.0;
    // At least 270 ms shows that the read waited for its deadline instead of failing early; the
    // tenth allows for timer error. The upper bound is 300 + 500 = 800 ms.
    EXPECT_GE (elapsedMs, (double) kShortDeadlineMs * 0.9);
    EXPECT_LT (elapsedMs, kShortDeadlineMs + kNoticeMs);
}

TEST (UpdateCheckRequest, ACancelledRequestReadsNothing)
{
    LoopbackFeedServer server (R"({"version":"1.6.0"})");
    FeedRequest request;
    // Cancelling before the read must stick: the later read returns empty without contacting the
    // server.
    request.cancel();

    EXPECT_TRUE (request.read (server.getUrl(), FeedRequest::FirstAddress::httpOrHttps).isEmpty());
    EXPECT_EQ (server.getRequestCount(), 0);
}

TEST (UpdateCheckRequest, RedirectsLeavingHttpsAreRefused)
{
    // Offers a valid, newer feed, so following any redirect to it would give a body or raise its
    // request count.
    LoopbackFeedServer target (R"({"version":"1.6.0"})");

    // Permission for plain http covers the first address alone, so the http target is refused just
    // like the file and ftp ones.
    for (const auto& location : { target.getUrl ("http").toString (false), juce::String ("file:///etc/hostname"),
                                  target.getUrl ("ftp").toString (false) })
    {
        LoopbackFeedServer redirecting (location, Behaviour::redirect);

        EXPECT_TRUE (FeedRequest().read (redirecting.getUrl(), FeedRequest::FirstAddress::httpOrHttps).isEmpty()) << location;
        // One request shows that the first address was read and that it was the redirect that got
        // refused.
        EXPECT_EQ (redirecting.getRequestCount(), 1) << location;
    }

    EXPECT_EQ (target.getRequestCount(), 0);
}

/** The feed a release publishes (latest.json, which the build writes from its own version). */
juce::String releaseFeed()
{
    // A file that cannot be read gives an empty string, which the older-build test below reports
    // as no update available.
    return juce::File (CINDRAL_RELEASE_FEED).loadFileAsString();
}

TEST (ReleaseFeed, TheCheckOfThisBuildFindsNoUpdateInItsOwnRelease)
{
    LoopbackFeedServer server (releaseFeed());
    UpdateCheck check;
    check.setFetch (loopbackFetch (server.getUrl()));

    // No listener is set: the outcome is read through getInfo.
    check.start();
    runMessageLoopUntil ([&] { return server.getRequestCount() > 0; });
    // Well past the answer, so a worker that published would have done so before the stop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    check.stop();

    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_FALSE (check.getInfo().available);
}

TEST (ReleaseFeed, AnOlderBuildIsOfferedThisVersionAndItsPage)
{
    const auto feed = releaseFeed();
    const auto info = parseUpdateInfo (feed, "0.9");

    EXPECT_TRUE (info.available);
    EXPECT_EQ (info.latestVersion, JucePlugin_VersionString);
    // Compared with the page as written in the feed. The release must name an http or https page
    // itself, because with an empty one the parser would return the default page and the two would
    // differ.
    EXPECT_EQ (info.pageUrl, juce::JSON::parse (feed)["page"].toString());
}

} // namespace
} // namespace cindral
