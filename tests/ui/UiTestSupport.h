#pragma once

#include "plugin/CindralProcessor.h"
#include "ui/core/AnimationManager.h"
#include "ui/core/UIContext.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace cindral::ui::test
{

/** What an editor hands its controls: a processor, the clock and the context over both. */
struct EditorHarness
{
    CindralProcessor processor;
    AnimationManager animations;
    UIContext context { processor, processor.getParameters(), processor.getParameterCache(), animations };

    juce::RangedAudioParameter& parameter (int index)
    {
        auto* found = findParameter (context, index);
        EXPECT_NE (found, nullptr);
        return *found;
    }

    void setPlain (int index, float plainValue)
    {
        auto& p = parameter (index);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    float plain (int index)
    {
        auto& p = parameter (index);
        return p.convertFrom0to1 (p.getValue());
    }
};

/** Synthetic pointer events on the desktop's main mouse source, in the component's coordinates. */
struct Pointer
{
    explicit Pointer (juce::Component& target) : component (target) {}

    juce::MouseEvent event (juce::Point<float> position,
                            juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                            int clicks = 1) const
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now,
                 downPosition, now, clicks, position != downPosition };
    }

    void press (juce::Point<float> position, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        downPosition = position;
        component.mouseDown (event (position, modifiers));
    }

    void drag (juce::Point<float> position, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        component.mouseDrag (event (position, modifiers));
    }

    void release (juce::Point<float> position, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        component.mouseUp (event (position, modifiers));
    }

    void click (juce::Point<float> position)
    {
        press (position);
        release (position);
    }

    void doubleClick (juce::Point<float> position)
    {
        downPosition = position;
        component.mouseDoubleClick (event (position, juce::ModifierKeys::leftButtonModifier, 2));
    }

    void wheel (juce::Point<float> position, float deltaY)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = deltaY;
        component.mouseWheelMove (event (position, {}), wheel);
    }

    void move (juce::Point<float> position)
    {
        component.mouseMove (event (position, {}));
    }

    juce::Component& component;
    juce::Point<float> downPosition;
};

/** Runs the clock until every run of every tween has finished. */
inline void settle (AnimationManager& animations)
{
    for (int tick = 0; tick < 20; ++tick)
        animations.tick (AnimationManager::kMaximumTickSeconds);
}

inline bool pressKey (juce::Component& component, int keyCode, juce::ModifierKeys modifiers = {})
{
    return component.keyPressed (juce::KeyPress (keyCode, modifiers, 0));
}

} // namespace cindral::ui::test
