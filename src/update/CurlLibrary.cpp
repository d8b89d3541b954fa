/*
 * Finds libcurl's functions in a shared library at run time and hands them out as typed pointers.
 * get() keeps one initialised copy for the process, obtained through open(), which accepts a
 * library only once bind() has filled every pointer. limitProtocols() calls through those
 * pointers, so it needs an object that open() returned.
 */
#include "update/CurlLibrary.h"

#if ! JUCE_WINDOWS

namespace cindral
{

namespace
{
    template <typename Function>
    bool lookUp (juce::DynamicLibrary& library, Function& function, const char* name)
    {
        function = reinterpret_cast<Function> (library.getFunction (name));
        return function != nullptr;
    }
}

const CurlLibrary* CurlLibrary::get()
{
    // A function-local static: opening and curl_global_init (not thread-safe in every libcurl)
    // happen once, whichever thread asks first.
    static const auto loaded = []
    {
        auto curl = open ({ "libcurl.so.4", "libcurl-gnutls.so.4" });
        // A failed initialisation is remembered as null too, so later calls do not try again.
        if (curl != nullptr && curl->globalInit (CURL_GLOBAL_DEFAULT) != CURLE_OK)
            curl.reset();
        return curl;
    }();
    return loaded.get();
}

std::unique_ptr<CurlLibrary> CurlLibrary::open (std::initializer_list<const char*> names)
{
    for (const auto* name : names)
    {
        auto curl = std::make_unique<CurlLibrary>();
        // When a name opens but lacks an entry point, the object goes out of scope here and closes
        // that library before the next name is tried.
        if (curl->library.open (name) && curl->bind())
            return curl;
    }
    return nullptr;
}

bool CurlLibrary::limitProtocols (CURL* easy, bool firstMayBePlainHttp) const
{
    // A libcurl that does not know the option returns an error, which selects the bit masks below.
    // Once it is accepted, a failure to limit redirects fails the whole call.
    if (easySetopt (easy, CURLOPT_PROTOCOLS_STR, firstMayBePlainHttp ? "http,https" : "https") == CURLE_OK)
        return easySetopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK;

    // Deprecated since the names came, and still honoured.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    const long firstProtocols = firstMayBePlainHttp ? (long) (CURLPROTO_HTTP | CURLPROTO_HTTPS) : (long) CURLPROTO_HTTPS;
    return easySetopt (easy, CURLOPT_PROTOCOLS, firstProtocols) == CURLE_OK
        && easySetopt (easy, CURLOPT_REDIR_PROTOCOLS, (long) CURLPROTO_HTTPS) == CURLE_OK;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

bool CurlLibrary::bind()
{
    // The chain stops at the first missing symbol and leaves the later pointers null.
    return lookUp (library, globalInit, "curl_global_init")
        && lookUp (library, easyInit, "curl_easy_init")
        && lookUp (library, easySetopt, "curl_easy_setopt")
        && lookUp (library, easyCleanup, "curl_easy_cleanup")
        && lookUp (library, multiInit, "curl_multi_init")
        && lookUp (library, multiAddHandle, "curl_multi_add_handle")
        && lookUp (library, multiRemoveHandle, "curl_multi_remove_handle")
        && lookUp (library, multiPerform, "curl_multi_perform")
        && lookUp (library, multiPoll, "curl_multi_poll")
        && lookUp (library, multiInfoRead, "curl_multi_info_read")
        && lookUp (library, multiWakeup, "curl_multi_wakeup")
        && lookUp (library, multiCleanup, "curl_multi_cleanup");
}

} // namespace cindral

#endif
