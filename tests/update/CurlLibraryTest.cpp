#include "update/CurlLibrary.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace cindral
