#pragma once

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS

#include <curl/curl.h>

#include <initializer_list>
#include <memory>

namespace cindral
{

/** The libcurl entry points the feed request calls, looked up when the first request is made
    rather than linked. The library's file name differs between distributions (libcurl.so.4;
    Debian and Ubuntu also have libcurl-gnutls.so.4, which Fedora and Arch do not), and a plug-in
    linked against a missing one would not load at all; without libcurl the update check is off. */
class CurlLibrary
{
public:
    /** The process's library, opened and initialised on the first call; nullptr without one. */
    static const CurlLibrary* get();

    /** Opens the first of the names that has every entry point; nullptr when none has. */
    static std::unique_ptr<CurlLibrary> open (std::initializer_list<const char*> names);

    /** Limits a transfer to HTTPS (or to HTTP and HTTPS for its first address) and its redirects
        to HTTPS, with the options this libcurl knows: protocol names from 7.85 on, the older bit
        masks before (Ubuntu 22.04 has 7.81). */
    bool limitProtocols (CURL* easy, bool firstMayBePlainHttp) const;

    decltype (&::curl_global_init) globalInit = nullptr;
    decltype (&::curl_easy_init) easyInit = nullptr;
    decltype (&::curl_easy_setopt) easySetopt = nullptr;
    decltype (&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype (&::curl_multi_init) multiInit = nullptr;
    decltype (&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype (&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype (&::curl_multi_perform) multiPerform = nullptr;
    decltype (&::curl_multi_poll) multiPoll = nullptr;
    decltype (&::curl_multi_info_read) multiInfoRead = nullptr;
    decltype (&::curl_multi_wakeup) multiWakeup = nullptr;
    decltype (&::curl_multi_cleanup) multiCleanup = nullptr;

private:
    bool bind();

    juce::DynamicLibrary library;
};

} // namespace cindral

#endif
