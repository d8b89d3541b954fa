#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include <sys/socket.h>

namespace cindral::test
{

/** A feed server over plain HTTP on 127.0.0.1, on a port the system picks, that answers one
    connection at a time in one of the ways a network can behave. */
class LoopbackFeedServer : private juce::Thread
{
public:
    enum class Behaviour
    {
        answer,                     // the whole body
        redirect,                   // a 302 to the address given as the body
        neverAnswer,                // accepts and stays silent (a TLS handshake stalls as well)
        stallHalfwayThroughTheBody  // headers and half the body, then silence
    };

    explicit LoopbackFeedServer (const juce::String& bodyToServe, Behaviour behaviourToUse = Behaviour::answer)
        : juce::Thread ("loopback feed"), body (bodyToServe), behaviour (behaviourToUse)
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

    static constexpr const char* feedPath = "/downloads/cindral/latest.json";

    int getPort() const { return listener.getBoundPort(); }

    juce::URL getUrl (const juce::String& scheme = "http") const
    {
        return juce::URL (scheme + "://127.0.0.1:" + juce::String (getPort()) + feedPath);
    }

    /** Connections accepted so far. */
    int getRequestCount() const noexcept { return requests.load(); }

    /** Connections whose client has spoken and now waits in silence. */
    int getStalledCount() const noexcept { return stalled.load(); }

    /** For the last connection: from its acceptance to the client's first bytes. Over TLS this is
        the client's own set-up of the handshake, before anything waits on the network. */
    double getMsUntilClientSpoke() const noexcept { return msUntilClientSpoke.load(); }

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
                    serve (*client);
    }

    void serve (juce::StreamingSocket& client)
    {
        ++requests;
        const auto accepted = juce::Time::getMillisecondCounterHiRes();

        if (behaviour == Behaviour::neverAnswer)
        {
            if (waitForClientToSpeak (client))
            {
                msUntilClientSpoke = juce::Time::getMillisecondCounterHiRes() - accepted;
                holdInSilence (client);
            }
            return;
        }

        readRequest (client);
        msUntilClientSpoke = juce::Time::getMillisecondCounterHiRes() - accepted;
        sendAll (client, response());

        if (behaviour == Behaviour::stallHalfwayThroughTheBody)
            holdInSilence (client);
        else
            waitForClientToClose (client);
    }

    void readRequest (juce::StreamingSocket& client)
    {
        juce::MemoryBlock request;
        char buffer[1024];
        while (! request.toString().contains ("\r\n\r\n") && client.waitUntilReady (true, 2000) == 1)
        {
            const auto numRead = client.read (buffer, (int) sizeof (buffer), false);
            if (numRead <= 0)
                break;
            request.append (buffer, (size_t) numRead);
        }

        const juce::ScopedLock scopedLock (lock);
        lastRequestLine = request.toString().upToFirstOccurrenceOf ("\r\n", false, false);
    }

    std::string response() const
    {
        const auto bodyBytes = body.toStdString();

        if (behaviour == Behaviour::redirect)
            return "HTTP/1.1 302 Found\r\nLocation: " + bodyBytes + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

        const auto header = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                          + std::to_string (bodyBytes.size()) + "\r\nConnection: close\r\n\r\n";
        const auto numBodyBytesSent = behaviour == Behaviour::stallHalfwayThroughTheBody ? bodyBytes.size() / 2 : bodyBytes.size();
        return header + bodyBytes.substr (0, numBodyBytesSent);
    }

    /** True once the client has sent something (a request, or a TLS client hello). */
    bool waitForClientToSpeak (juce::StreamingSocket& client)
    {
        char discard[256];
        while (! threadShouldExit())
            if (client.waitUntilReady (true, 20) == 1)
                return client.read (discard, (int) sizeof (discard), false) > 0;
        return false;
    }

    /** Reads and drops whatever the client sends, answering nothing, until it hangs up or the
        server stops. */
    void holdInSilence (juce::StreamingSocket& client)
    {
        ++stalled;
        char discard[256];
        while (! threadShouldExit())
            if (client.waitUntilReady (true, 20) == 1 && client.read (discard, (int) sizeof (discard), false) <= 0)
                break;
        --stalled;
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
    const Behaviour behaviour;
    juce::StreamingSocket listener;
    std::atomic<int> requests { 0 };
    std::atomic<int> stalled { 0 };
    std::atomic<double> msUntilClientSpoke { 0.0 };
    juce::CriticalSection lock;
    juce::String lastRequestLine;
};

} // namespace cindral::test
