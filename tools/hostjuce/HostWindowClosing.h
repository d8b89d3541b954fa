#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// The message loop's own step, declared by JUCE only inside its module.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace cindral::tools
{

/** Call before destroying a window that holds a hosted plug-in editor. JUCE 7.0.5's X11
    embedding answers every configure event of the plug-in's window with an asynchronous
    message that refers to the embedding component unguarded; one still queued when the
    component is gone crashes the next message loop. Hiding the window first stops new
    configure events, and every message already on its way then runs while the editor still
    exists. Message thread. */
inline void letPendingMessagesRunBeforeClosing (juce::Component& hostWindow)
{
    constexpr int kSettleMilliseconds = 100;
    constexpr int kMostMessages = 10000;

    hostWindow.setVisible (false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (kSettleMilliseconds);
    for (int i = 0; i < kMostMessages && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

} // namespace cindral::tools
