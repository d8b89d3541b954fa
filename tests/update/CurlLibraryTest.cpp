#include "update/CurlLibrary.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <map>

namespace cindral
{
namespace
{

TEST (CurlLibrary, NothingOpensWithoutALibraryThatHasEveryEntryPoint)
{
    // A missing file, and a library that loads but is not libcurl.
    EXPECT_EQ (CurlLibrary::open ({ "libcurl-not-installed.so.4", "libz.so.1" }), nullptr);
}

TEST (CurlLibrary, OpensTheFirstNameThatLoads)
{
    const auto curl = CurlLibrary::open ({ "libcurl-not-installed.so.4", "libcurl.so.4" });
    ASSERT_NE (curl, nullptr);
    EXPECT_NE (curl->easyInit, nullptr);
    EXPECT_NE (curl->multiWakeup, nullptr);
}

/** A libcurl as old as Ubuntu 22.04's (7.81): it refuses the protocol options by name, and
    records the bit masks it is given instead. */
struct Libcurl781
{
    static inline std::map<CURLoption, long> masks;

    static CURLcode setopt (CURL*, CURLoption option, ...)
    {
        if (option == CURLOPT_PROTOCOLS_STR || option == CURLOPT_REDIR_PROTOCOLS_STR)
            return CURLE_UNKNOWN_OPTION;

        va_list arguments;
        va_start (arguments, option);
        masks[option] = va_arg (arguments, long);
        va_end (arguments);
        return CURLE_OK;
    }
};

TEST (CurlLibrary, AnOlderLibcurlIsLimitedToTheSameProtocolsByItsBitMasks)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    struct Case
    {
        bool firstMayBePlainHttp;
        long first;
    };
    for (const auto c : { Case { true, CURLPROTO_HTTP | CURLPROTO_HTTPS }, Case { false, CURLPROTO_HTTPS } })
    {
        CurlLibrary curl;
        curl.easySetopt = Libcurl781::setopt;
        Libcurl781::masks.clear();

        ASSERT_TRUE (curl.limitProtocols (nullptr, c.firstMayBePlainHttp));
        EXPECT_EQ (Libcurl781::masks[CURLOPT_PROTOCOLS], c.first);
        EXPECT_EQ (Libcurl781::masks[CURLOPT_REDIR_PROTOCOLS], (long) CURLPROTO_HTTPS);
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

} // namespace
} // namespace cindral
