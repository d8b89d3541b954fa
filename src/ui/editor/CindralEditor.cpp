/*
 * Places the plug-in's controls and panels on a canvas of fixed logical width and fits that canvas
 * to the window with a single transform. The controls live on `stage`; the editor paints plates,
 * captions and readouts beneath them through the same transform, so text and controls stay aligned
 * at any size. `editorScale` and `simpleMode` drive the layout, the resize limits and the
 * painting, and both are written to the processor, from which a new editor starts. Controls have
 * to exist before the mode is applied or the size is set, because both steps use them.
 */
#include "ui/editor/CindralEditor.h"

#include "presets/Randomizer.h"
#include "ui/controls/ValueFormat.h"
#include "ui/design/DrawingHelpers.h"
#include "ui/editor/ChassisPainting.h"
#include "ui/editor/EditorEnvironment.h"
#include "ui/editor/EditorLayout.h"
#include "ui/editor/EditorScale.h"
#include "ui/editor/InterfaceSettings.h"
#include "ui/editor/RegionFocusTraverser.h"
#include "ui/panels/PanelParts.h"
#include "ui/resources/ResourceCache.h"
#include "update/UpdateCheck.h"

#include <cmath>

namespace cindral
{

namespace
{
    using namespace ui;

    constexpr int kTicksPerSecond = 30;
    constexpr int kTooltipDelayMs = 700;
    constexpr float kTopPlateCorner = 8.0f;
    constexpr float kModuleCorner = 6.0f;
    constexpr float kFrameCorner = 3.0f;
    // The top plate ends at 56 and its lip at 57.25, so a line from 57.5 to 58.5 clears both.
    constexpr float kLineUnderTopBar = 57.5f;
    constexpr int kVersionHitMarginX = 4;
    constexpr int kVersionHitMarginY = 6;

    // These rectangles are in canvas units and belong to text the editor paints itself. The
    // controls beside them take their bounds from `layout`, so moving a control there means moving
    // its text here as well.
    const juce::Rectangle<int> kAutoSnapCaption { 40, 250, 248, 12 };
    const juce::Rectangle<int> kRangeLowCaption { 40, 316, 80, 12 };
    const juce::Rectangle<int> kRangeHighCaption { 124, 316, 80, 12 };
    const juce::Rectangle<int> kSenseCaption { 208, 316, 80, 12 };
    const juce::Rectangle<int> kKeyLowReadout { 40, 378, 80, 14 };
    const juce::Rectangle<int> kKeyHighReadout { 124, 378, 80, 14 };
    const juce::Rectangle<int> kKeySenseReadout { 208, 378, 80, 14 };
    const juce::Rectangle<int> kAmountCaption { 40, 494, 112, 12 };
    const juce::Rectangle<int> kScatterOnCaption { 164, 494, 44, 12 };
    const juce::Rectangle<int> kScatterAmountReadout { 88, 508, 64, 44 };
    const juce::Rectangle<int> kLowCutReadout { 76, 640, 60, 44 };
    const juce::Rectangle<int> kDriveText { 336, 108, 156, 12 };
    const juce::Rectangle<int> kListenText { 436, 420, 80, 14 };

    /** An end of the frequency knob's range as its caption shows it: "80 Hz", "12 kHz". */
    juce::String frequencyEndText (float hz)
    {
        // The limit is inclusive: 1000 is already shown in kHz, while 999 stays "999 Hz". Below it
        // the value is rounded to whole hertz.
        return hz >= 1000.0f ? juce::String (hz / 1000.0f) + " kHz" : juce::String (juce::roundToInt (hz)) + " Hz";
    }

    // The end texts are built from the parameter's own range, so a changed range needs no edit
    // here.
    const KnobCaption kFrequencyCaption { "FREQUENCY", { 40, 112, 112, 12 },
                                          frequencyEndText (kParamSpecs[param::freq].min), { 40, 232, 54, 12 },
                                          frequencyEndText (kParamSpecs[param::freq].max), { 98, 232, 54, 12 } };
    const KnobCaption kFocusCaption { "FOCUS", { 176, 112, 112, 12 }, "WIDE", { 176, 232, 54, 12 }, "NARROW", { 234, 232, 54, 12 } };
    const KnobCaption kSnapCaption { "SNAP", { 636, 108, 88, 12 }, "0%", { 636, 184, 40, 12 }, "100%", { 684, 184, 40, 12 } };
    // Has no caption and no caption area, so it goes to `drawRangeTexts` and not to
    // `drawKnobCaption`.
    const KnobCaption kMixRange { {}, {}, "DRY", { 1008, 518, 40, 14 }, "WET", { 1120, 518, 40, 14 } };

    /** A value the canvas prints below its knob, and where. */
    struct ParameterReadout
    {
        int parameterIndex;
        juce::Rectangle<int> area;
    };

    // Tells `attachReadouts` which area to repaint when a parameter changes.
    // `paintCaptionsAndReadouts` draws the same areas by name, so a new readout needs an entry in
    // both places; painted only there, it would keep showing an old value until something else
    // repaints it.
    const std::array<ParameterReadout, 5> kParameterReadouts { { { param::keyLow, kKeyLowReadout },
                                                                 { param::keyHigh, kKeyHighReadout },
                                                                 { param::keySense, kKeySenseReadout },
                                                                 { param::scatterAmt, kScatterAmountReadout },
                                                                 { param::lowcutFreq, kLowCutReadout } } };

    std::unique_ptr<CindralKnob> makeKnob (UIContext& context, int parameterIndex, CindralKnob::Size size,
                                           const juce::String& tooltip)
    {
        auto knob = std::make_unique<CindralKnob> (context, parameterIndex, size);
        prepareModuleKnob (*knob, tooltip);
        return knob;
    }

    std::unique_ptr<ChoiceStrip> makeDropdown (UIContext& context, int parameterIndex, const juce::String& tooltip)
    {
        auto strip = std::make_unique<ChoiceStrip> (context, parameterIndex, ChoiceStrip::Style::Dropdown);
        strip->setTooltip (tooltip);
        return strip;
    }

    std::unique_ptr<GlassButton> makeSwitch (UIContext& context, int parameterIndex, const juce::String& text,
                                             int faceWidth, int faceHeight, const juce::String& tooltip)
    {
        auto button = std::make_unique<GlassButton> (context, parameterIndex);
        button->setText (text);
        button->setFaceSize (faceWidth, faceHeight);
        button->setTooltip (tooltip);
        return button;
    }

    // Wraps the change in a gesture so the host sees one complete edit, for instance when it
    // records automation. The value is the normalised 0..1 one, not the plain value.
    void setWithGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalisedValue);
        parameter.endChangeGesture();
    }
}

CindralEditor::CindralEditor (CindralProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      cindralProcessor (processorToEdit),
      context { processorToEdit, processorToEdit.getParameters(), processorToEdit.getParameterCache(), animations }
{
    animations.setFrameRate (kTicksPerSecond);
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, kTooltipDelayMs);

    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    // The stage lets clicks through but its children still get theirs. A click on bare canvas
    // therefore reaches the editor's own `mouseUp`, which looks for the version line.
    stage.setInterceptsMouseClicks (false, true);
    stage.setBounds (0, 0, layout::kCanvasWidth, layout::kFullHeight);
    addAndMakeVisible (stage);

    topNav = std::make_unique<TopNav> (context, cindralProcessor);
    roosterHero = std::make_unique<RoosterHero> (context, processorToEdit.getVisualState());
    spectrumPanel = std::make_unique<SpectrumPanel> (context, processorToEdit, processorToEdit.getVisualState());
    shapeStrip = std::make_unique<ShapeStrip> (context, processorToEdit.getVisualState());
    lfoPanel = std::make_unique<LfoPanel> (context, processorToEdit.getVisualState());
    stereoPanel = std::make_unique<StereoPanel> (context, processorToEdit.getVisualState());
    footerBar = std::make_unique<FooterBar> (context, processorToEdit.getVisualState());
    settingsOverlay = std::make_unique<SettingsOverlay> (context);

    // Makes the control objects; the next two steps and `setSimpleMode` dereference them, so this
    // has to come first.
    configureControls();
    attachReadouts();
    addControlsToStage();
    stage.addAndMakeVisible (*topNav);
    stage.addAndMakeVisible (*roosterHero);
    stage.addAndMakeVisible (*spectrumPanel);
    stage.addAndMakeVisible (*shapeStrip);
    stage.addAndMakeVisible (*lfoPanel);
    // The panel hands out this readout but it sits on the stage as a sibling, so it is not clipped
    // to the panel and paints above the panels added before it.
    stage.addAndMakeVisible (spectrumPanel->getKeyReadout());
    stage.addAndMakeVisible (*stereoPanel);
    stage.addAndMakeVisible (*footerBar);
    // Added without being made visible, and after the panels, so the overlay covers them once it
    // is shown. The bubble comes last and paints above the overlay too.
    stage.addChildComponent (*settingsOverlay);
    stage.addChildComponent (valueBubble);
    context.valueBubble = &valueBubble;

    // These two panels leave their still layers to the editor, which paints them into the cached
    // backdrop in `paintPanelBackdropLayers`.
    spectrumPanel->setBackdropLayersPaintedBelow (true);
    stereoPanel->setBackdropLayersPaintedBelow (true);

    topNav->onSettingsClicked = [this] { showSettings(); };
    topNav->onSimpleModeChanged = [this] (bool on) { setSimpleMode (on, true); };

    // The safe pointer becomes null when the editor is deleted, so a call that arrives late does
    // nothing.
    UpdateCheck::getInstance().listener = [editor = juce::Component::SafePointer<CindralEditor> (this)]
    {
        if (editor != nullptr)
            editor->repaint();
    };

    setResizable (true, true);
    // Has to be known before `setSimpleMode`, which lowers it if the canvas height of that mode
    // would not fit the display.
    editorScale = chooseEditorScale (cindralProcessor.editorScale, readInterfaceScale (interfaceSettingsFile()),
                                     EditorEnvironment::current().mainDisplayArea());
    // No resize here: the next line sets the size once, with the scale as this call left it.
    setSimpleMode (cindralProcessor.simpleMode, false);
    // Leads to `resized`, which finds exactly the size this scale gives and so keeps the scale
    // unchanged.
    setSize (windowBoundsFor (editorScale).getWidth(), windowBoundsFor (editorScale).getHeight());
}

CindralEditor::~CindralEditor()
{
    // An editor made and dropped without a screen (a host's scan, the LV2 build's metadata
    // step) writes nothing: its scale is the display rule's fallback, not a user's choice.
    if (hasBeenOnScreen)
        writeInterfaceScale (interfaceSettingsFile(), editorScale);
    UpdateCheck::getInstance().listener = nullptr;
    // Stopped before the controls go, so no animation tick runs while they are being taken down.
    animations.stopTimer();

    tooltipWindow.reset();
    // The attachments' callbacks hold `this` and repaint the editor, so they are dropped before
    // the controls and panels are.
    for (auto& attachment : readoutAttachments)
        attachment.reset();

    diceButton.reset();
    lowcutKnob.reset();
    rollButton.reset();
    scatterOnSwitch.reset();
    scatterAmtKnob.reset();
    keySenseKnob.reset();
    keyHighKnob.reset();
    keyLowKnob.reset();
    autoSnapStrip.reset();
    deltaSwitch.reset();
    drivePlaceStrip.reset();
    mixKnob.reset();
    snapKnob.reset();
    resonanceKnob.reset();
    freqKnob.reset();

    settingsOverlay.reset();
    footerBar.reset();
    stereoPanel.reset();
    lfoPanel.reset();
    shapeStrip.reset();
    spectrumPanel.reset();
    roosterHero.reset();
    topNav.reset();
    // The value bubble is a plain member and is still a child at this point, so it is detached
    // here; the controls left the stage when they were deleted.
    stage.removeAllChildren();
}

void CindralEditor::parentHierarchyChanged()
{
    // Latches: once the editor has been showing, the flag stays true even when it is later hidden
    // or removed, and the destructor then saves the scale.
    hasBeenOnScreen = hasBeenOnScreen || isShowing();

    // The Standalone's window has no About: its title names the version, as hosts do for a plug-in.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->setName (juce::String (JucePlugin_Name) + " " + JucePlugin_VersionString);
}

// The editor may get its parent first and become visible later, or the other way round, so both
// callbacks set the flag.
void CindralEditor::visibilityChanged()
{
    hasBeenOnScreen = hasBeenOnScreen || isShowing();
}

void CindralEditor::configureControls()
{
    freqKnob = makeKnob (context, param::freq, CindralKnob::Size::Large, "Where the heat is applied.");
    resonanceKnob = makeKnob (context, param::resonance, CindralKnob::Size::Large,
                              "How narrow the boost is. Higher Q, angrier bird.");
    snapKnob = makeKnob (context, param::snap, CindralKnob::Size::Large,
                         "Puts the transient back on the front of whatever just got cooked.");
    mixKnob = makeKnob (context, param::mix, CindralKnob::Size::Large,
                        "Blend against the untouched signal. Latency-compensated, so it will not phase.");

    drivePlaceStrip = makeDropdown (context, param::drivePlace,
                                    "Which part of the stereo image gets roasted. Side drives the edges and leaves the centre alone.");

    deltaSwitch = makeSwitch (context, param::delta, "DELTA", 40, 22,
                              "Hear only what the plugin is adding: the output minus the input.");
    // The "LISTEN" caption is painted by the editor and takes its colour from this switch, so the
    // button repainting itself is not enough.
    deltaSwitch->onStateChange = [this] (bool) { repaint(); };

    autoSnapStrip = makeDropdown (context, param::autoSnap,
                                  "Off, place Frequency on the loudest resonance once, or keep it there as the note changes.");

    keyLowKnob = makeKnob (context, param::keyLow, CindralKnob::Size::Small, "Lowest frequency the note readout listens to.");
    keyHighKnob = makeKnob (context, param::keyHigh, CindralKnob::Size::Small, "Highest frequency the note readout listens to.");
    keySenseKnob = makeKnob (context, param::keySense, CindralKnob::Size::Small, "How much of a peak counts as a note.");

    scatterAmtKnob = makeKnob (context, param::scatterAmt, CindralKnob::Size::Small, "How extreme Scatter's peaks and dips are.");
    // The knob has to stay usable while Scatter is off, because turning it up is one way to switch
    // Scatter on: its user changes run `followScatterAmount`.
    scatterAmtKnob->setInteractiveWhenInactive (true);
    scatterAmtKnob->onUserChange = [this] { followScatterAmount(); };

    scatterOnSwitch = makeSwitch (context, param::scatterOn, {}, 24, 14, "Turn the pre-drive Scatter EQ on or off.");
    // The "ON" caption and the amount readout change colour with this switch, and the editor
    // paints both.
    scatterOnSwitch->onStateChange = [this] (bool) { repaint(); };

    // Made from the animations alone, without a parameter: it triggers an action on click and has
    // no on or off state to show.
    rollButton = std::make_unique<GlassButton> (animations);
    rollButton->setText ("ROLL");
    rollButton->setIcon ("icon_chaos.svg");
    rollButton->setFaceSize (76, 28);
    rollButton->showsIndicator = false;
    rollButton->onClick = [this] { rollScatterSeed(); };
    rollButton->setTooltip ("Roll a new reproducible Scatter arrangement.");

    lowcutKnob = makeKnob (context, param::lowcutFreq, CindralKnob::Size::Small, "High-pass corner, 0 to 400 Hz. Fully down is off.");

    diceButton = makeSwitch (context, param::rollLowCut, {}, 38, 30,
                             "Let RANDOMIZE move the Low Cut. Off by default, so a roll cannot gut the low end of a track already sitting right.");
    diceButton->setIcon ("icon_dice.svg");
    diceButton->setButtonStyle (GlassButton::Style::Key);
    diceButton->showsIndicator = false;
    diceButton->purpleAccent = true;
}

void CindralEditor::addControlsToStage()
{
    // The order of adding is the paint order on the stage, so these controls lie below the panels,
    // which the constructor adds afterwards.
    for (auto* control : std::initializer_list<juce::Component*> {
             freqKnob.get(), resonanceKnob.get(), snapKnob.get(), mixKnob.get(), drivePlaceStrip.get(),
             deltaSwitch.get(), autoSnapStrip.get(), keyLowKnob.get(), keyHighKnob.get(), keySenseKnob.get(),
             scatterAmtKnob.get(), scatterOnSwitch.get(), rollButton.get(), lowcutKnob.get(), diceButton.get() })
        stage.addAndMakeVisible (control);
}

void CindralEditor::attachReadouts()
{
    // A drag moves one value many times a second: only its readout is painted again.
    for (size_t i = 0; i < kParameterReadouts.size(); ++i)
    {
        // Copied into the callback by value, since this local is gone by the time a parameter
        // changes. The array index also pairs each readout with its slot in `readoutAttachments`,
        // so the two arrays need matching sizes.
        const auto area = kParameterReadouts[i].area;
        readoutAttachments[i] = attachToParameter (findParameter (context, kParameterReadouts[i].parameterIndex),
                                                   [this, area] (float) { repaintCanvasArea (area); });
    }
}

int CindralEditor::logicalHeight() const noexcept
{
    return layout::logicalHeight (simpleMode);
}

float CindralEditor::maxDisplayScale() const
{
    // The limit depends on the canvas height and so on `simpleMode`; it has to be asked for again
    // after the mode changes.
    return ui::maxDisplayScale (EditorEnvironment::current().mainDisplayArea(), logicalHeight());
}

// Switches between the two layouts. The mode is stored first because the canvas height, the
// display limit and the window size used further down are all worked out from it. With `resize`
// false the caller sets the window size itself.
void CindralEditor::setSimpleMode (bool on, bool resize)
{
    simpleMode = on;
    cindralProcessor.simpleMode = on;
    topNav->getSimpleModeButton().setToggleState (on);

    // Only the components are hidden here. Their plates, captions and readouts are painted by the
    // editor, which checks `simpleMode` for them separately, so an item moved between layouts has
    // to change in both places.
    for (auto* fullLayoutOnly : std::initializer_list<juce::Component*> {
             shapeStrip.get(), lfoPanel.get(), stereoPanel.get(), footerBar.get(), mixKnob.get(),
             scatterAmtKnob.get(), scatterOnSwitch.get(), rollButton.get(), lowcutKnob.get(), diceButton.get() })
        fullLayoutOnly->setVisible (! on);

    // Sized before the overlay, which takes its bounds from the stage on the next line.
    stage.setSize (layout::kCanvasWidth, logicalHeight());
    settingsOverlay->setBounds (stage.getLocalBounds());
    layOutSpectrumPanel();
    // Updated before the window is resized, so the new size is held against the new mode's aspect
    // ratio and limits and not the old ones.
    updateConstrainer();

    // The full layout is taller: a scale chosen in simple mode may not fit the display in it.
    editorScale = juce::jmin (editorScale, maxDisplayScale());
    // `windowBoundsFor` starts at the origin, so the current position is put back; otherwise the
    // editor would jump to its parent's top left corner.
    if (resize)
        setBounds (windowBoundsFor (editorScale).withPosition (getPosition()));

    repaint();
}

void CindralEditor::updateConstrainer()
{
    const auto height = logicalHeight();
    const auto displayLimit = maxDisplayScale();
    const auto minimumWidth = 900;
    // Three quarters of the canvas height, rounded down: 801 gives 600.
    const auto minimumHeight = (int) std::floor (0.75 * height);

    auto* sizeLimits = getConstrainer();
    // The cast keeps this from being an integer division, which would drop the fraction of the
    // ratio.
    sizeLimits->setFixedAspectRatio ((double) layout::kCanvasWidth / height);
    // On a small display the upper limit can fall below the minimum, so it is raised to it. With a
    // height of 800 and a display limit of 0.5, the maximum height would be 400 and becomes 600.
    sizeLimits->setSizeLimits (minimumWidth, minimumHeight,
                               juce::jmax (minimumWidth, (int) std::floor (layout::kCanvasWidth * displayLimit)),
                               juce::jmax (minimumHeight, (int) std::floor (height * displayLimit)));
}

// Takes canvas units and repaints the window pixels they cover, rounded outwards so no partly
// covered edge is left stale. At scale 1.5 without an offset, { 40, 378, 80, 14 } becomes { 60,
// 567, 120, 21 }.
void CindralEditor::repaintCanvasArea (juce::Rectangle<int> area)
{
    repaint (area.toFloat().transformedBy (canvasTransform()).getSmallestIntegerContainer());
}

// The one mapping from canvas to window, shared by the stage, the painting, the partial repaints
// and the version line's hit test. Changing it in one of those alone would pull text and controls
// apart.
juce::AffineTransform CindralEditor::canvasTransform() const
{
    // Centres the canvas: a scaled width of 960 in a window 1000 wide leaves 20 on each side. As
    // window sizes are rounded down, an offset can also be a fraction below zero.
    const auto offsetX = ((float) getWidth() - layout::kCanvasWidth * editorScale) * 0.5f;
    const auto offsetY = ((float) getHeight() - (float) logicalHeight() * editorScale) * 0.5f;
    return juce::AffineTransform::scale (editorScale).translated (offsetX, offsetY);
}

juce::Rectangle<int> CindralEditor::windowBoundsFor (float scale) const
{
    // Both sides are rounded down, so a scaled height of 664.8 gives 664. The rectangle starts at
    // the origin, which lets `resized` compare it directly with the local bounds.
    return { (int) (layout::kCanvasWidth * scale), (int) std::floor ((float) logicalHeight() * scale) };
}

void CindralEditor::resized()
{
    // A window of exactly the size the scale gives keeps the scale: worked out again from the
    // rounded size it would shrink a little each time the editor is opened.
    if (getLocalBounds() != windowBoundsFor (editorScale))
        editorScale = scaleForWindow (getLocalBounds(), logicalHeight(), maxDisplayScale());

    // Kept in the processor because the editor is deleted when its window closes; the next one
    // reads the scale from there.
    cindralProcessor.editorScale = editorScale;

    // The stage keeps its logical size whatever the window measures; only its transform follows
    // the window, so the children's bounds are the same at every scale.
    stage.setBounds (0, 0, layout::kCanvasWidth, logicalHeight());
    stage.setTransform (canvasTransform());
    layOutChildren();
}

// Hidden controls get their bounds as well, so they are already in place when `setSimpleMode`
// shows them again.
void CindralEditor::layOutChildren()
{
    topNav->setBounds (layout::topNav);
    freqKnob->setBounds (layout::freqKnob);
    resonanceKnob->setBounds (layout::resonanceKnob);
    snapKnob->setBounds (layout::snapKnob);
    mixKnob->setBounds (layout::mixKnob);
    drivePlaceStrip->setBounds (layout::drivePlaceStrip);
    deltaSwitch->setBounds (layout::deltaSwitch);
    autoSnapStrip->setBounds (layout::autoSnapStrip);
    keyLowKnob->setBounds (layout::keyLowKnob);
    keyHighKnob->setBounds (layout::keyHighKnob);
    keySenseKnob->setBounds (layout::keySenseKnob);
    scatterAmtKnob->setBounds (layout::scatterAmtKnob);
    scatterOnSwitch->setBounds (layout::scatterOnSwitch);
    rollButton->setBounds (layout::rollButton);
    lowcutKnob->setBounds (layout::lowcutKnob);
    diceButton->setBounds (layout::diceButton);
    roosterHero->setBounds (layout::roosterHero);
    shapeStrip->setBounds (layout::shapeStrip);
    lfoPanel->setBounds (layout::lfoPanel);
    stereoPanel->setBounds (layout::stereoPanel);
    footerBar->setBounds (layout::footerBar);
    settingsOverlay->setBounds (stage.getLocalBounds());
    layOutSpectrumPanel();
}

void CindralEditor::layOutSpectrumPanel()
{
    // Set before the bounds, so the panel already knows its mode when it is resized.
    spectrumPanel->setSimpleLayout (simpleMode);
    spectrumPanel->setBounds (simpleMode ? layout::spectrumPanelSimple : layout::spectrumPanel);
    // Given in canvas units, not relative to the panel, because the readout is a child of the
    // stage. It stays at the same place in both modes.
    spectrumPanel->getKeyReadout().setBounds (layout::keyReadout);
}

void CindralEditor::showSettings()
{
    settingsOverlay->show();
}

void CindralEditor::rollScatterSeed()
{
    // The qualification is needed: inside the class the plain name finds this member, which takes
    // no arguments, and the lookup stops there.
    cindral::rollScatterSeed (cindralProcessor.getParameters());
}

// Keeps the Scatter switch in step with its knob, but only when the user moves the knob. Turning
// the amount from 0 to a higher value switches Scatter on, and back to 0 switches it off. Switched
// off by hand at a higher amount, it stays off until the knob is moved again.
void CindralEditor::followScatterAmount()
{
    auto* scatterOn = findParameter (context, param::scatterOn);
    if (scatterOn == nullptr)
        return;

    const auto amountAboveZero = context.plainValue (param::scatterAmt) > 0.0f;
    const auto isOn = context.plainValue (param::scatterOn) >= 0.5f;
    // Written only when the state differs; otherwise each step of a drag would send the host
    // another gesture for the switch.
    if (amountAboveZero != isOn)
        setWithGesture (*scatterOn, amountAboveZero ? 1.0f : 0.0f);

    repaint();
}

juce::String CindralEditor::formattedValue (int parameterIndex) const
{
    const auto* parameter = findParameter (context, parameterIndex);
    // An unknown parameter gives an empty text, so its readout shows just the rule.
    return parameter != nullptr ? formatParameterValue (parameterIndex, *parameter) : juce::String();
}

// Handles undo and redo. It returns false for other keys, and also when there is nothing to undo
// or redo, so the key press can travel on to the parent or host.
bool CindralEditor::keyPressed (const juce::KeyPress& key)
{
    auto& undoManager = cindralProcessor.getUndoManager();
    const auto command = juce::ModifierKeys::commandModifier;

    if (key == juce::KeyPress ('z', command, 0))
        return undoManager.canUndo() && undoManager.undo();

    // Modifiers have to match exactly, so the shifted Z does not trigger the undo test above and
    // reaches this one.
    if (key == juce::KeyPress ('y', command, 0) || key == juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0))
        return undoManager.canRedo() && undoManager.redo();

    return false;
}

std::unique_ptr<juce::ComponentTraverser> CindralEditor::createKeyboardFocusTraverser()
{
    // The traverser is given the stage, not the editor, because the controls are the stage's
    // children.
    return std::make_unique<RegionFocusTraverser> (stage, RegionFocusTraverser::Purpose::keyboard);
}

std::unique_ptr<juce::ComponentTraverser> CindralEditor::createFocusTraverser()
{
    return std::make_unique<RegionFocusTraverser> (stage, RegionFocusTraverser::Purpose::accessibility);
}

void CindralEditor::mouseUp (const juce::MouseEvent& e)
{
    const auto info = EditorEnvironment::current().updateInfo();
    if (! info.available || info.pageUrl.isEmpty())
        return;

    // The mouse position is in window units, so the line's area is taken through the canvas
    // transform. The margins are added before it and so grow with the scale.
    const auto hitArea = layout::versionLine.expanded (kVersionHitMarginX, kVersionHitMarginY).toFloat()
                             .transformedBy (canvasTransform());
    if (! hitArea.contains (e.position))
        return;

    // The feed's page was checked when it arrived; checked again here, where it is opened.
    const juce::URL page (info.pageUrl);
    // Only web pages are opened: an address with another scheme, such as file, is ignored.
    if (page.getScheme() == "https" || page.getScheme() == "http")
        EditorEnvironment::current().openPage (page);
}

void CindralEditor::paint (juce::Graphics& g)
{
    // The key has to name whatever changes the backdrop's look apart from size and device scale,
    // which the cache adds itself. If `paintBackdrop` comes to depend on something else, it
    // belongs in this key, or an old image stays on screen. Drawn before the canvas transform is
    // added, because the image is laid out in window units.
    backdrop.draw (g, getLocalBounds(), juce::String (editorScale) + (simpleMode ? " simple" : " full"),
                   [this] (juce::Graphics& backdropGraphics) { paintBackdrop (backdropGraphics); });

    g.addTransform (canvasTransform());
    paintCaptionsAndReadouts (g);
    paintVersionLine (g);
    paintKnobCaptions (g);
}

void CindralEditor::paintBackdrop (juce::Graphics& g) const
{
    const auto& theme = tokens();
    const auto window = getLocalBounds().toFloat();
    // Filled in window units before the transform, so the gradient also covers margins around the
    // canvas. It has to reach every pixel, since the cached image is not cleared first.
    g.setGradientFill (juce::ColourGradient (theme.colours.canvasRaised, window.getWidth() * theme.lightX,
                                             window.getHeight() * theme.lightY, theme.colours.canvas,
                                             window.getRight(), window.getBottom(), true));
    g.fillAll();

    g.addTransform (canvasTransform());

    // Chosen by the device pixels per canvas pixel, which a host's content scale multiplies; the
    // double-resolution tile covers the same canvas area as the plain one, at twice the detail.
    const auto doubleResolution = g.getInternalContext().getPhysicalPixelScaleFactor() > kDoubleResolutionAbove;
    const auto grain = ResourceCache::getInstance().getImage (doubleResolution ? "chassis_grain@2x.png" : "chassis_grain.png");
    // Without the tile the plain gradient remains as the background.
    if (grain.isValid())
    {
        g.setFillType (juce::FillType (grain, juce::AffineTransform::scale (doubleResolution ? 0.5f : 1.0f)));
        g.fillRect (0, 0, layout::kCanvasWidth, logicalHeight());
    }

    drawModulePlate (g, { 4.0f, 4.0f, 1192.0f, 52.0f }, kTopPlateCorner);
    paintPlates (g);
    paintUnderline (g);
    // Comes after the plates, which would otherwise cover the panels' layers.
    paintPanelBackdropLayers (g);
    // Stroked around the whole window, the frame costs every repaint more than most of what moves.
    paintFrame (g);
}

void CindralEditor::paintPanelBackdropLayers (juce::Graphics& g) const
{
    // The panels sit on the stage, whose coordinates are the canvas's.
    const std::pair<const juce::Component*, const ui::BackdropLayers*> panels[] {
        { spectrumPanel.get(), spectrumPanel.get() },
        { stereoPanel.get(), stereoPanel.get() },
    };

    for (const auto& [panel, layers] : panels)
    {
        // In simple mode `setSimpleMode` has hidden the stereo panel, so its layers must not be
        // left in the backdrop either.
        if (! panel->isVisible())
            continue;

        const juce::Graphics::ScopedSaveState saved (g);
        // The layers are painted in the panel's own coordinates, with its top left corner at the
        // origin; the saved state undoes the shift for the next panel.
        g.addTransform (juce::AffineTransform::translation (panel->getPosition().toFloat()));
        layers->paintBackdropLayers (g);
    }
}

void CindralEditor::paintUnderline (juce::Graphics& g) const
{
    const auto& colours = tokens().colours;
    // Fades from left to right: 0.38 at the left edge, 0.18 at 65 percent of the width and 0.04 at
    // the right edge.
    juce::ColourGradient underline (colours.ember500.withMultipliedAlpha (0.38f), 0.0f, 0.0f,
                                    colours.ember500.withMultipliedAlpha (0.04f), (float) layout::kCanvasWidth, 0.0f, false);
    underline.addColour (0.65, colours.ember500.withMultipliedAlpha (0.18f));
    g.setGradientFill (underline);
    g.fillRect (juce::Rectangle<float> (0.0f, kLineUnderTopBar, (float) layout::kCanvasWidth, 1.0f));
}

void CindralEditor::paintPlates (juce::Graphics& g) const
{
    const auto& colours = tokens().colours;

    for (size_t i = 0; i < layout::modulePlates.size(); ++i)
    {
        const auto& plate = layout::modulePlates[i];
        if (simpleMode && ! plate.shownInSimpleLayout)
            continue;

        // The spectrum plate is shown in both modes but with other bounds in simple mode, so the
        // title below is placed from these bounds and not from `plate.bounds`.
        const auto bounds = simpleMode && i == layout::kSpectrumPlate ? layout::spectrumPlateSimple : plate.bounds;
        drawModulePlate (g, bounds.toFloat(), kModuleCorner);

        // The first three plates get the larger centred title, so the order of
        // `layout::modulePlates` decides the style; inserting a plate at the front would shift it.
        const auto isMainModule = i <= 2;
        // Inset 16 on both sides: a plate at x 20 that is 300 wide gets a title from 36 to 304.
        const juce::Rectangle<int> titleArea (bounds.getX() + 16, bounds.getY() + 14, bounds.getWidth() - 32,
                                              isMainModule ? 16 : 14);
        if (isMainModule)
        {
            g.setColour (colours.ember400.withMultipliedAlpha (0.94f));
            drawLabel (g, plate.title, titleArea.toFloat(), TypeStyle::Module, juce::Justification::centred);
        }
        else
        {
            g.setColour (colours.textSecondary.withMultipliedAlpha (0.92f));
            drawLabel (g, plate.title, titleArea.toFloat(), TypeStyle::Micro, juce::Justification::centredLeft);
        }
    }
}

void CindralEditor::paintCaptionsAndReadouts (juce::Graphics& g) const
{
    const auto& colours = tokens().colours;

    drawCaption (g, "AUTO SNAP", kAutoSnapCaption, colours.textTertiary);
    drawCaption (g, "RANGE LOW", kRangeLowCaption, colours.textTertiary);
    drawCaption (g, "RANGE HIGH", kRangeHighCaption, colours.textTertiary);
    drawCaption (g, "SENSE", kSenseCaption, colours.textTertiary);

    drawParameterReadout (g, kKeyLowReadout, param::keyLow, true);
    drawParameterReadout (g, kKeyHighReadout, param::keyHigh, true);
    drawParameterReadout (g, kKeySenseReadout, param::keySense, true);

    // The controls belonging to everything below are hidden in simple mode, so their texts are
    // left out with them.
    if (simpleMode)
        return;

    const auto scatterOn = scatterOnSwitch->getToggleState();
    drawCaption (g, "AMOUNT", kAmountCaption, colours.textTertiary);
    drawCaption (g, "ON", kScatterOnCaption, scatterOn ? colours.ember400 : colours.textTertiary);
    drawParameterReadout (g, kScatterAmountReadout, param::scatterAmt, scatterOn);

    // Below this limit the filter counts as off, so the readout says "OFF" in the inactive colour
    // and not a frequency.
    const auto lowCutOn = context.plainValue (param::lowcutFreq) >= kHighPassOffBelowHz;
    if (lowCutOn)
        drawParameterReadout (g, kLowCutReadout, param::lowcutFreq, true);
    else
        drawReadout (g, kLowCutReadout, "OFF", false);
}

void CindralEditor::drawParameterReadout (juce::Graphics& g, juce::Rectangle<int> area, int parameterIndex, bool active) const
{
    // Formatting the value is the costly part, so it is skipped when the repaint does not reach
    // the readout. This runs for each readout at every repaint, including the small ones a drag or
    // an animation causes.
    if (repaintReachesText (g, area))
        drawReadout (g, area, formattedValue (parameterIndex), active);
}

void CindralEditor::paintVersionLine (juce::Graphics& g) const
{
    const auto& colours = tokens().colours;
    // Asked for at each paint; the update listener's repaint is what makes a newly found version
    // appear. `mouseUp` tests the same flag, so the line reacts to clicks only while it announces
    // an update.
    const auto info = EditorEnvironment::current().updateInfo();

    if (info.available)
    {
        g.setColour (colours.ember400.withMultipliedAlpha (0.85f));
        drawLabel (g, "VERSION " + info.latestVersion + " AVAILABLE", layout::versionLine.toFloat(), TypeStyle::Micro,
                   juce::Justification::centredLeft);
    }
    else
    {
        g.setColour (colours.textTertiary.withMultipliedAlpha (0.55f));
        drawLabel (g, "v" JucePlugin_VersionString, layout::versionLine.toFloat(), TypeStyle::Micro,
                   juce::Justification::centredLeft);
    }
}

void CindralEditor::paintFrame (juce::Graphics& g) const
{
    const auto height = (float) logicalHeight();
    g.setColour (tokens().colours.edgeTop.withMultipliedAlpha (0.28f));
    // The half-unit inset puts the one-unit stroke from 0 to 1 along the edge. The dark line that
    // follows is centred on 2, so it covers 1.5 to 2.5 and leaves a thin gap.
    g.drawRoundedRectangle (0.5f, 0.5f, 1199.0f, height - 1.0f, kFrameCorner, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.82f));
    g.drawRoundedRectangle (2.0f, 2.0f, 1196.0f, height - 4.0f, kFrameCorner, 1.0f);
}

void CindralEditor::paintKnobCaptions (juce::Graphics& g) const
{
    const auto& colours = tokens().colours;

    drawKnobCaption (g, kFrequencyCaption);
    drawKnobCaption (g, kFocusCaption);
    drawKnobCaption (g, kSnapCaption);
    if (! simpleMode)
        drawRangeTexts (g, kMixRange);

    // Drawn as plain labels because these two captions have neither side rules nor range texts.
    g.setColour (colours.textSecondary);
    drawLabel (g, "DRIVE", kDriveText.toFloat(), TypeStyle::Control, juce::Justification::centred);

    g.setColour (deltaSwitch->getToggleState() ? colours.ember400 : colours.textTertiary);
    drawLabel (g, "LISTEN", kListenText.toFloat(), TypeStyle::Control, juce::Justification::centred);
}

} // namespace cindral
