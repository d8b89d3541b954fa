#include "plugin/CindralProcessor.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include <sys/socket.h>

namespace cindral
{
namespace
{

constexpr const char* kFeedPath = "/downloads/cindral/latest.json";

/** Serves one fixed body over plain HTTP on 127.0.0.1, on a port the system picks. */
class LoopbackFeedServer : private juce::Thread
{
public:
    explicit LoopbackFeedServer (const juce::String& bodyToServe)
        : juce::Thread ("loopback feed"), body (bodyToServe)
    {
        // A proxy from the environment must not see requests meant for this machine.
        ::setenv ("no_proxy", "127.0.0.1", 1);
        ::setenv ("NO_PROXY", "127.0.0.1", 1);

        if (! listener.createListener (0, "127.0.0.1"))
            ADD_FAILURE() << "no loopback listener";

        startThread();
    }

    ~LoopbackFeedServer() override
    {
        stopThread (5000);
    }

    juce::URL getUrl (const juce::String& scheme = "http") const
    {
        return juce::URL (scheme + "://127.0.0.1:" + juce::String (listener.getBoundPort()) + kFeedPath);
    }

    int getRequestCount() const noexcept { return requests.load(); }

    juce::String getLastRequestLine() const
    {
        const juce::ScopedLock scopedLock (lock);
        return lastRequestLine;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
            if (listener.waitUntilReady (true, 20) == 1)
                if (std::unique_ptr<juce::StreamingSocket> client { listener.waitForNextConnection() })
                    answer (*client);
    }

    void answer (juce::StreamingSocket& client)
    {
        ++requests;

        juce::MemoryBlock request;
        char buffer[1024];
        while (! request.toString().contains ("\r\n\r\n") && client.waitUntilReady (true, 2000) == 1)
        {
            const auto numRead = client.read (buffer, (int) sizeof (buffer), false);
            if (numRead <= 0)
                break;
            request.append (buffer, (size_t) numRead);
        }

        {
            const juce::ScopedLock scopedLock (lock);
            lastRequestLine = request.toString().upToFirstOccurrenceOf ("\r\n", false, false);
        }

        const auto bodyBytes = body.toStdString();
        const auto response = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                            + std::to_string (bodyBytes.size()) + "\r\nConnection: close\r\n\r\n" + bodyBytes;
        sendAll (client, response);
        waitForClientToClose (client);
    }

    /** Closing first, with the client still receiving, makes libcurl report a failed transfer
        now and then; a real server lets the client finish. */
    static void waitForClientToClose (juce::StreamingSocket& client)
    {
        char discard[256];
        while (client.waitUntilReady (true, 2000) == 1 && client.read (discard, (int) sizeof (discard), false) > 0)
        {
        }
    }

    /** Sends in a loop (one send may take only part), and without SIGPIPE when the client has
        stopped reading early. */
    static void sendAll (juce::StreamingSocket& client, const std::string& data)
    {
        for (size_t sent = 0; sent < data.size();)
        {
            const auto numSent = ::send (client.getRawSocketHandle(), data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (numSent <= 0)
                return;
            sent += (size_t) numSent;
        }
    }

    const juce::String body;
    juce::StreamingSocket listener;
    std::atomic<int> requests { 0 };
    juce::CriticalSection lock;
    juce::String lastRequestLine;
};

void runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

TEST (UpdateCheckVersions, CompareNumericallyByComponent)
{
    struct Case { const char* a; const char* b; int expected; };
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
        EXPECT_EQ (compareVersions (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST (UpdateCheckFeed, NewerVersionsArePublishedWithTheirPage)
{
    struct Case { juce::String text; const char* version; juce::String page; };
    const auto defaultPage = UpdateCheck::getDefaultPageUrl();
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
    const juce::String oversized = R"({"version":"9.9","padding":")" + juce::String::repeatedString ("x", 70000) + "\"}";
    const juce::String deeplyNested = juce::String::repeatedString ("[", 64 * 1024);
    const char truncatedSequence[] = "{\"version\":\"9.9\"}\xF0";
    // Made without JUCE's UTF-8 reader, which asserts on such bytes, as bytes from a reply would
    // be if nothing checked them.
    const juce::String notUtf8 (juce::CharPointer_UTF8 (truncatedSequence),
                                juce::CharPointer_UTF8 (truncatedSequence + sizeof (truncatedSequence) - 1));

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
    check.setFetch ([url = server.getUrl()] { return UpdateCheck::readFeed (url); });

    bool notified = false, onMessageThread = false;
    check.listener = [&]
    {
        notified = true;
        onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    };

    check.start();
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
    check.setFetch ([url = server.getUrl()] { return UpdateCheck::readFeed (url); });

    bool notified = false;
    check.listener = [&] { notified = true; };

    check.start();
    // Well past the answer, so a worker that published would have done so before the stop.
    runMessageLoopUntil ([&] { return server.getRequestCount() > 0; });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    check.stop();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_FALSE (notified);
    EXPECT_FALSE (check.getInfo().available);
}

TEST (UpdateCheckWorker, ANotificationOutlivingItsCheckIsDropped)
{
    LoopbackFeedServer server (R"({"version":"1.6"})");
    bool notified = false;

    {
        UpdateCheck check;
        check.setFetch ([url = server.getUrl()] { return UpdateCheck::readFeed (url); });
        check.listener = [&] { notified = true; };
        check.start();

        // The result is in, and its notification queued: the message loop has not run since.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (! check.getInfo().available && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);
        ASSERT_TRUE (check.getInfo().available);

        check.stop();
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (notified);
}

TEST (UpdateCheckWorker, OnlyHttpsFeedsAreRead)
{
    LoopbackFeedServer server (R"({"version":"1.6"})");

    for (const auto& url : { server.getUrl ("http"), server.getUrl ("file"), server.getUrl ("ftp"), juce::URL() })
        EXPECT_TRUE (UpdateCheck::httpsFetch (url)().isEmpty()) << url.toString (false);

    EXPECT_EQ (server.getRequestCount(), 0);
}

TEST (UpdateCheckWorker, ReadsNoMoreThanTheFeedLimit)
{
    LoopbackFeedServer server (juce::String::repeatedString ("x", 300000));

    const auto body = UpdateCheck::readFeed (server.getUrl());

    EXPECT_EQ (body.length(), 64 * 1024 + 1);
    EXPECT_FALSE (parseUpdateInfo (body, "1.5.4").available);
}

TEST (UpdateCheckPeriod, OneRequestWhileInstancesLiveAndANewOneAfterAllAreGone)
{
    ASSERT_EQ (CindralProcessor::getInstanceCount(), 0);

    std::atomic<int> requests { 0 };
    auto& check = UpdateCheck::getInstance();
    check.setFetch ([&requests] { ++requests; return juce::String(); });

    {
        CindralProcessor first;
        CindralProcessor second;
    }
    EXPECT_EQ (requests.load(), 1);

    {
        CindralProcessor third;
    }
    EXPECT_EQ (requests.load(), 2);

    check.setFetch ({});
}

} // namespace
} // namespace cindral
