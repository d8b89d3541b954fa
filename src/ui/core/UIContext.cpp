#include "ui/core/UIContext.h"

namespace cindral::ui
{

namespace
{
    bool isParameterIndex (int index) noexcept
    {
        return index >= 0 && index < kNumParameters;
    }
}

void UIContext::beginUndoTransaction (int parameterIndex) const
{
    if (parameters.undoManager != nullptr && isParameterIndex (parameterIndex))
        parameters.undoManager->beginNewTransaction (kParamSpecs[(size_t) parameterIndex].name);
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
    attachment->sendInitialUpdate();
    return attachment;
}

void setNormalisedThroughAttachment (juce::RangedAudioParameter& parameter, juce::ParameterAttachment& attachment,
                                     float normalised, bool partOfGesture)
{
    const auto& range = parameter.getNormalisableRange();
    const auto plainValue = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));

    if (partOfGesture)
        attachment.setValueAsPartOfGesture (plainValue);
    else
        attachment.setValueAsCompleteGesture (plainValue);
}

} // namespace cindral::ui
