#include "support/JuceAssertionCheck.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
 #include <X11/Xlib.h>

namespace
{
    // JUCE installs a lenient X error handler only for applications; Xlib's default one would
    // end the test run on the first harmless error a bare X server reports.
    int ignoreXError (Display*, XErrorEvent*) { return 0; }
}
#endif

int main (int argc, char** argv)
{
   #if JUCE_LINUX
    XSetErrorHandler (ignoreXError);
   #endif
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append (new cindral::test::JuceAssertionCheck());

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
