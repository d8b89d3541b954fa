#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#if ! defined (_WIN32)
 #include <unistd.h>
#endif

namespace cindral::test
{

/** Fails any test during which JUCE reported one of its own assertions.

    The test build compiles JUCE's assertions in as log lines ("JUCE Assertion failure in
    file:line"). With no logger installed, each copy of JUCE writes them to the standard error
    stream: the test binary's own and the one inside a loaded plug-in bundle alike. So the stream
    is captured for the length of each test, passed on unchanged, and every assertion line in it
    becomes a failure of that test. Windows builds send the log to the debugger instead, so there
    the check has nothing to read and stays out of the way; under Wine, CTest reads the log from
    Wine's debugger channel and fails the whole run on an assertion. */
class JuceAssertionCheck : public ::testing::EmptyTestEventListener
{
public:
    static constexpr const char* marker = "JUCE Assertion failure in ";

    /** Assertions that flag no fault of the code under test. JUCE 7.0.5's VST3 client on Linux
        runs a message thread of its own until a host attaches its run loop, which JUCE's host
        does only for an open editor; so a bundle's latency report reaches JUCE's host from that
        thread, and the host asserts that it is not its own message thread. The host copes
        (it hands the restart on to its message thread), as its comment there says. */
    static constexpr const char* tolerated[] { "juce_VST3PluginFormat.cpp:3635" };

   #if ! defined (_WIN32)
    void OnTestStart (const ::testing::TestInfo&) override
    {
        flushErrorStreams();
        capture = std::tmpfile();
        if (capture == nullptr)
            return;

        savedStderr = ::dup (STDERR_FILENO);
        ::dup2 (::fileno (capture), STDERR_FILENO);
    }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        if (capture == nullptr)
            return;

        flushErrorStreams();
        ::dup2 (savedStderr, STDERR_FILENO);
        ::close (savedStderr);

        const auto text = readAll (capture);
        std::fclose (capture);
        capture = nullptr;

        std::cerr << text << std::flush;
        failOnAssertionLines (text);
    }
   #endif

    /** Turns every assertion line in a test's error output into a failure naming its place. */
    static void failOnAssertionLines (const std::string& text)
    {
        std::istringstream lines (text);
        for (std::string line; std::getline (lines, line);)
            if (const auto at = line.find (marker); at != std::string::npos && ! isTolerated (line))
                ADD_FAILURE() << line.substr (at);
    }

private:
    static bool isTolerated (const std::string& line)
    {
        for (const auto* place : tolerated)
            if (line.find (place) != std::string::npos)
                return true;
        return false;
    }

    static void flushErrorStreams()
    {
        std::cerr.flush();
        std::fflush (stderr);
    }

    static std::string readAll (std::FILE* file)
    {
        std::string text;
        std::rewind (file);
        char chunk[4096];
        for (size_t n; (n = std::fread (chunk, 1, sizeof (chunk), file)) > 0;)
            text.append (chunk, n);
        return text;
    }

    std::FILE* capture = nullptr;
    int savedStderr = -1;
};

} // namespace cindral::test
