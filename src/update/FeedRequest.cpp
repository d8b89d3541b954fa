#include "update/FeedRequest.h"

#include "shared/UntrustedText.h"

#include "update/CurlLibrary.h"

namespace cindral
{

namespace
{
    bool isHttps (const juce::URL& url)
    {
        return url.getScheme().equalsIgnoreCase ("https");
    }

    /** JUCE's string from bytes trusts them to be UTF-8; a reply's bytes promise nothing. */
    juce::String bodyText (const juce::MemoryBlock& body)
    {
        return isValidUtf8 (static_cast<const char*> (body.getData()), body.getSize()) ? body.toString() : juce::String();
    }

    bool mayStartAt (const juce::URL& url, FeedRequest::FirstAddress firstAddress)
    {
        return isHttps (url)
            || (firstAddress == FeedRequest::FirstAddress::httpOrHttps && url.getScheme().equalsIgnoreCase ("http"));
    }
}

#if JUCE_WINDOWS

/** JUCE's WinINet stream, whose cancel() closes the connection under any blocking call. Redirects
    are followed here rather than by WinINet, which would follow one to any scheme. */
class FeedRequest::Transfer
{
public:
    Transfer (const juce::URL& urlToRead, FirstAddress, int deadlineMs)
        : url (urlToRead),
          deadline (juce::Time::getMillisecondCounter() + (juce::uint32) deadlineMs)
    {
    }

    juce::String run (const std::atomic<bool>& cancelled)
    {
        for (int redirects = 0; redirects <= maxRedirects && ! cancelled; ++redirects)
        {
            if (! open (cancelled))
                return {};

            const auto status = stream->getStatusCode();
            if (status < 300 || status >= 400)
                return readBody (cancelled);

            const auto location = stream->getResponseHeaders()["Location"];
            url = location.startsWithChar ('/') ? url.withNewSubPath (location.substring (1)) : juce::URL (location);
            if (! isHttps (url))
                return {};
        }

        return {};
    }

    void interrupt()
    {
        const std::lock_guard<std::mutex> guard (streamLock);
        if (stream != nullptr)
            stream->cancel();
    }

private:
    bool open (const std::atomic<bool>& cancelled)
    {
        {
            const std::lock_guard<std::mutex> guard (streamLock);
            if (cancelled)
                return false;

            stream = std::make_unique<juce::WebInputStream> (url, false);
            stream->withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);
        }

        return stream->connect (nullptr);
    }

    /** A read that stalls ends at WinINet's receive time-out at the latest, or when cancelled. */
    juce::String readBody (const std::atomic<bool>& cancelled)
    {
        juce::MemoryBlock body;
        char buffer[4096];

        while (body.getSize() <= maxBodyBytes)
        {
            if (cancelled || juce::Time::getMillisecondCounter() > deadline)
                return {};

            const auto numWanted = juce::jmin (sizeof (buffer), maxBodyBytes + 1 - body.getSize());
            const auto numRead = stream->read (buffer, (int) numWanted);
            if (numRead <= 0)
                return cancelled ? juce::String() : bodyText (body);

            body.append (buffer, (size_t) numRead);
        }

        return bodyText (body);
    }

    juce::URL url;
    const juce::uint32 deadline;
    std::mutex streamLock;
    std::unique_ptr<juce::WebInputStream> stream;
};

#else

namespace
{
    // A poll ends early when cancel() wakes it; the interval only bounds the wait when curl
    // itself has nothing due sooner.
    constexpr int kPollIntervalMs = 1000;

    /** Keeps one byte more than a feed may hold, then ends the transfer. */
    size_t appendUpToLimit (char* data, size_t size, size_t count, void* userData)
    {
        auto& body = *static_cast<juce::MemoryBlock*> (userData);
        const auto numBytes = size * count;
        const auto room = FeedRequest::maxBodyBytes + 1 - body.getSize();

        body.append (data, juce::jmin (numBytes, room));
        return numBytes <= room ? numBytes : 0;
    }
}

/** The system's certificates in one file (Debian and its derivatives). */
constexpr auto kCertificateBundle = "/etc/ssl/certs/ca-certificates.crt";

/** A libcurl easy handle driven through a multi handle, whose wait curl_multi_wakeup ends from
    any thread: closing the socket under a blocking call would not wake it. */
class FeedRequest::Transfer
{
public:
    Transfer (const CurlLibrary& curlToUse, const juce::URL& url, FirstAddress firstAddress, int deadlineMs)
        : curl (curlToUse), easy (curl.easyInit()), multi (curl.multiInit())
    {
        const auto address = url.toString (true);

        ready = easy != nullptr && multi != nullptr
             && curl.easySetopt (easy, CURLOPT_URL, address.toRawUTF8()) == CURLE_OK
             && curl.limitProtocols (easy, firstAddress == FirstAddress::httpOrHttps)
             && curl.easySetopt (easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK
             && curl.easySetopt (easy, CURLOPT_MAXREDIRS, (long) maxRedirects) == CURLE_OK
             && curl.easySetopt (easy, CURLOPT_CONNECTTIMEOUT_MS, (long) connectionTimeoutMs) == CURLE_OK
             && curl.easySetopt (easy, CURLOPT_TIMEOUT_MS, (long) deadlineMs) == CURLE_OK
             && curl.easySetopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
             && curl.easySetopt (easy, CURLOPT_WRITEFUNCTION, appendUpToLimit) == CURLE_OK
             && curl.easySetopt (easy, CURLOPT_WRITEDATA, &body) == CURLE_OK
             && useCertificateBundle()
             && curl.multiAddHandle (multi, easy) == CURLM_OK;

        // Cleaning up then does not wait for a name lookup still running; a libcurl before 7.87
        // does not know it, and waits.
        if (ready)
            curl.easySetopt (easy, CURLOPT_QUICK_EXIT, 1L);
    }

    /** Loading the trust store happens inside one libcurl call that no cancel reaches. Reading
        the certificate directory one file at a time takes 30 to 130 ms here; the single bundle
        file that holds the same certificates takes 16 to 48 ms, so a stop never waits long.
        Where there is no bundle, libcurl's own default stays. */
    bool useCertificateBundle()
    {
        const juce::File bundle (kCertificateBundle);
        if (! bundle.existsAsFile())
            return true;

        return curl.easySetopt (easy, CURLOPT_CAINFO, kCertificateBundle) == CURLE_OK
            && curl.easySetopt (easy, CURLOPT_CAPATH, nullptr) == CURLE_OK;
    }

    ~Transfer()
    {
        if (ready)
            curl.multiRemoveHandle (multi, easy);
        if (easy != nullptr)
            curl.easyCleanup (easy);
        if (multi != nullptr)
            curl.multiCleanup (multi);
    }

    juce::String run (const std::atomic<bool>& cancelled)
    {
        for (int running = 1; running > 0;)
        {
            if (! ready || cancelled || curl.multiPerform (multi, &running) != CURLM_OK)
                return {};

            if (running > 0 && curl.multiPoll (multi, nullptr, 0, kPollIntervalMs, nullptr) != CURLM_OK)
                return {};
        }

        int numQueued = 0;
        const auto* message = curl.multiInfoRead (multi, &numQueued);
        const auto result = message != nullptr && message->msg == CURLMSG_DONE ? message->data.result : CURLE_FAILED_INIT;
        const auto cutAtTheLimit = result == CURLE_WRITE_ERROR && body.getSize() > maxBodyBytes;

        return result == CURLE_OK || cutAtTheLimit ? bodyText (body) : juce::String();
    }

    /** The one libcurl call made for another thread's handle. */
    void interrupt()
    {
        curl.multiWakeup (multi);
    }

private:
    const CurlLibrary& curl;
    CURL* const easy;
    CURLM* const multi;
    bool ready = false;
    juce::MemoryBlock body;
};

#endif

FeedRequest::FeedRequest (int deadlineMsToUse)
    : deadlineMs (deadlineMsToUse)
{
}

juce::String FeedRequest::read (const juce::URL& url, FirstAddress firstAddress)
{
    if (! mayStartAt (url, firstAddress))
        return {};

   #if JUCE_WINDOWS
    Transfer transfer (url, firstAddress, deadlineMs);
   #else
    const auto* curl = CurlLibrary::get();
    if (curl == nullptr)
        return {};

    Transfer transfer (*curl, url, firstAddress, deadlineMs);
   #endif
    if (! begin (transfer))
        return {};

    const auto body = transfer.run (cancelled);
    end();
    return body;
}

void FeedRequest::cancel()
{
    cancelled = true;

    const std::lock_guard<std::mutex> guard (activeLock);
    if (active != nullptr)
        active->interrupt();
}

bool FeedRequest::begin (Transfer& transfer)
{
    const std::lock_guard<std::mutex> guard (activeLock);
    if (cancelled)
        return false;

    active = &transfer;
    return true;
}

void FeedRequest::end()
{
    const std::lock_guard<std::mutex> guard (activeLock);
    active = nullptr;
}

} // namespace cindral
