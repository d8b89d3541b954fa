/*
 * Helpers between the editor's controls and the parameter tree: they look up parameters by table
 * index, name undo steps, turn arrow keys into steps and write values through attachments. Index
 * lookups are range-checked before the table is read, so a bad index yields an empty name, a null
 * parameter or no undo step.
 */
#include "ui/core/UIContext.h"

namespace cindral::ui
{

namespace
{
    constexpr float kKeyStep = 0.02f;
    constexpr float kFineKeyStep = 0.002f;

    bool isParameterIndex (int index) noexcept
    {
        return index >= 0 && index < kNumParameters;
    }
}

void UIContext::beginUndoTransaction (int parameterIndex) const
{
    if (parameters.undoManager != nullptr && isParameterIndex (parameterIndex))
        parameters.undoManager->beginNewTransaction (parameterName (parameterIndex));
}

juce::String parameterName (int parameterIndex)
{
    return isParameterIndex (parameterIndex) ? juce::String (kParamSpecs[(size_t) parameterIndex].name) : juce::String();
}

std::optional<float> arrowKeyStep (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isCtrlDown() || mods.isAltDown())
        return std::nullopt;

    const auto code = key.getKeyCode();
    const auto up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    const auto down = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;
    if (! up && ! down)
        return std::nullopt;

    // The step is a share of the normalised range: 0.5 becomes 0.52 with Up, or 0.502 with Shift
    // held.
    const auto step = mods.isShiftDown() ? kFineKeyStep : kKeyStep;
    return up ? step : -step;
}

juce::RangedAudioParameter* findParameter (const UIContext& context, int parameterIndex)
{
    if (! isParameterIndex (parameterIndex))
        return nullptr;

    return context.parameters.getParameter (kParamSpecs[(size_t) parameterIndex].id);
}

std::unique_ptr<juce::ParameterAttachment> attachToParameter (juce::RangedAudioParameter* parameter,
                                                              std::function<void (float)> onValue)
{
    if (parameter == nullptr)
        return {};

    auto attachment = std::make_unique<juce::ParameterAttachment> (*parameter, std::move (onValue));
    // On the message thread this calls onValue before the caller has received the attachment, so
    // the callback must not rely on the caller's pointer to it and whatever else it uses must
    // already exist.
    attachment->sendInitialUpdate();
    return attachment;
}

void setNormalisedThroughAttachment (juce::RangedAudioParameter& parameter, juce::ParameterAttachment& attachment,
                                     float normalised, bool partOfGesture)
{
    const auto& range = parameter.getNormalisableRange();
    // The attachment takes plain values, not normalised ones. On a linear range of 0 to 10 in
    // steps of 1, 0.33 becomes 3.3 and snaps to 3.
    const auto plainValue = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));

    // The first form needs a gesture the caller has already begun and will end; the second begins
    // and ends its own.
    if (partOfGesture)
        attachment.setValueAsPartOfGesture (plainValue);
    else
        attachment.setValueAsCompleteGesture (plainValue);
}

} // namespace cindral::ui
