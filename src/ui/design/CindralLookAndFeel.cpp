/*
 * Paints JUCE's popup menus, alert windows, buttons and text fields from the shared token record.
 * The constructor copies palette entries into JUCE's colour ids, which the overrides below and
 * JUCE's own code look up through findColour; other colours and corner radii are read from
 * tokens() at paint time. JUCE asks the font and size methods for measurements when it lays out a
 * menu or an alert, and calls the draw methods later, so the constants used for measuring and for
 * drawing have to agree. Menu and alert backgrounds share one plate routine, and button captions
 * and widths go through the same label helpers.
 */
#include "ui/design/CindralLookAndFeel.h"

#include "ui/design/DrawingHelpers.h"
#include "ui/resources/ResourceCache.h"

namespace cindral::ui
{

namespace
{
    constexpr float kMenuTextHeight = 14.0f;
    constexpr int kMenuItemHeight = 26;
    constexpr int kMenuSeparatorHeight = 9;
    constexpr int kMenuBorder = 4;
    // Serves as the width of the marker column, the side margin of a separator and part of the
    // ideal item width, so a change moves all three.
    constexpr float kMenuTextInset = 14.0f;
    constexpr float kIndicatorWidth = 2.0f;

    constexpr float kTitleHeight = 15.0f;
    constexpr float kMessageHeight = 14.0f;
    constexpr float kBoxInset = 4.0f;
    constexpr float kTextTop = 28.0f;

    // A button 36 high keeps a face 26 high after the inset of 5 on both sides. The focus ring
    // lies 4 outside the face and its line reaches 4.5, so a smaller inset could let the
    // component's edge cut it.
    constexpr int kButtonHeight = 36;
    // Room around a button's face for the focus frame, which is drawn outside it.
    constexpr float kButtonFaceInset = 5.0f;
    constexpr int kButtonPadding = 24;

    // Only the height is replaced, so a size changed in the token file does not alter the text of
    // menus and alerts.
    juce::Font roleFont (TypeStyle role, float height)
    {
        return fontForRole (role).withHeight (height);
    }

    /** The raised glass of a panel: a vertical sheen from the lit top and a rim. */
    void fillPlate (juce::Graphics& g, juce::Rectangle<float> plate, float corner)
    {
        const auto& colours = tokens().colours;
        g.setGradientFill (juce::ColourGradient::vertical (colours.canvasRaised, plate.getY(),
                                                           colours.graphite800, plate.getBottom()));
        g.fillRoundedRectangle (plate, corner);
        g.setColour (colours.edge);
        // Half a pixel of inset keeps the 1 pixel line inside the plate; centred on the edge
        // itself, its outer half would be lost where the plate fills the window.
        g.drawRoundedRectangle (plate.reduced (0.5f), corner, 1.0f);

        const auto lip = plate.reduced (corner, 0.0f).withHeight (1.0f).translated (0.0f, 1.0f);
        g.setColour (colours.edgeTop.withMultipliedAlpha (0.45f));
        g.fillRect (lip);
    }

    void drawChevron (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The arrow scales with the row: a height of 24 gives a size of 6.72, so it is about 13.4
        // tall and 5.4 wide.
        const auto size = area.getHeight() * 0.28f;
        const auto centre = area.getCentre();
        juce::Path chevron;
        chevron.startNewSubPath (centre.x - size * 0.35f, centre.y - size);
        chevron.lineTo (centre.x + size * 0.45f, centre.y);
        chevron.lineTo (centre.x - size * 0.35f, centre.y + size);
        g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

CindralLookAndFeel::CindralLookAndFeel()
{
    // The first call to tokens() loads the token file, so constructing this object may be what
    // triggers the load.
    const auto& palette = tokens().colours;

    setColour (juce::PopupMenu::backgroundColourId, palette.graphite800);
    setColour (juce::PopupMenu::textColourId, palette.textSecondary);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, palette.graphite700);
    setColour (juce::PopupMenu::highlightedTextColourId, palette.textPrimary);

    setColour (juce::AlertWindow::backgroundColourId, palette.canvas);
    setColour (juce::AlertWindow::textColourId, palette.textSecondary);
    setColour (juce::AlertWindow::outlineColourId, palette.edge);

    setColour (juce::TextEditor::backgroundColourId, palette.controlWell);
    setColour (juce::TextEditor::textColourId, palette.textPrimary);
    setColour (juce::TextEditor::highlightColourId, palette.ember500.withAlpha (0.45f));
    setColour (juce::TextEditor::highlightedTextColourId, palette.textPrimary);
    setColour (juce::TextEditor::outlineColourId, palette.edge);
    setColour (juce::TextEditor::focusedOutlineColourId, palette.ember400);
    // An AlertWindow gives the text fields it creates this id's colour as their outline, so
    // TextEditor::outlineColourId alone would not reach them.
    setColour (juce::ComboBox::outlineColourId, palette.edge);
    setColour (juce::CaretComponent::caretColourId, palette.ember300);

    setColour (juce::TextButton::textColourOffId, palette.textPrimary);
    setColour (juce::TextButton::textColourOnId, palette.textPrimary);
}

//==============================================================================
juce::Font CindralLookAndFeel::getPopupMenuFont()
{
    return roleFont (TypeStyle::Control, kMenuTextHeight);
}

int CindralLookAndFeel::getPopupMenuBorderSize()
{
    return kMenuBorder;
}

void CindralLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // A menu window has square corners on every platform, so its plate fills it to the edge.
    g.fillAll (tokens().colours.graphite900);
    // The flat fill has to come first, because the rounded plate leaves the window's corners
    // uncovered.
    fillPlate (g, juce::Rectangle<int> (width, height).toFloat(), tokens().radius.button);
}

// Paints back to front: highlight, markers, arrow, then text. The shortcut text and icon passed in
// are ignored, so an item that carries them shows only its text.
void CindralLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String&, const juce::Drawable*,
                                            const juce::Colour* textColour)
{
    const auto& palette = tokens().colours;
    // One pixel above and below leaves a gap of two between the highlights of neighbouring rows.
    const auto row = area.toFloat().reduced (2.0f, 1.0f);

    if (isSeparator)
    {
        g.setColour (palette.edge);
        // In a row 200 wide the line is 172 long, and it is centred in the separator's height.
        g.fillRect (row.reduced (kMenuTextInset, 0.0f).withSizeKeepingCentre (row.getWidth() - 2.0f * kMenuTextInset, 1.0f));
        return;
    }

    // A disabled item does not light up, even when JUCE reports it as highlighted.
    const auto lit = isHighlighted && isActive;
    if (lit)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle (row, tokens().radius.button);
    }

    // The ember bar marks the row under the pointer, the ember dot the preset that plays.
    const auto marker = row.withWidth (kMenuTextInset).reduced (0.0f, row.getHeight() * 0.28f);
    if (lit)
    {
        g.setColour (palette.ember500);
        // The bar covers 3 to 5 from the row's left edge. In a row 24 high it is 10.56 tall, since
        // the marker area loses 28 percent at each end.
        g.fillRect (marker.withWidth (kIndicatorWidth).withX (row.getX() + 3.0f));
    }
    if (isTicked)
    {
        g.setColour (palette.ember400);
        // The column's centre is at 7 and the shift moves the dot to 8.5, so it covers 6 to 11 and
        // stays clear of the bar when a ticked row is also lit.
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (marker.getCentre().translated (1.5f, 0.0f)));
    }

    auto textColourToUse = textColour != nullptr ? *textColour
                         : findColour (lit ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId);
    // The tick colour also replaces a colour set on the item itself. A lit row keeps the colour
    // chosen above.
    if (isTicked && ! lit)
        textColourToUse = palette.ember300;
    g.setColour (textColourToUse.withMultipliedAlpha (isActive ? 1.0f : 0.45f));

    auto textArea = row.withTrimmedLeft (kMenuTextInset + 4.0f).withTrimmedRight (8.0f);
    if (hasSubMenu)
    {
        // removeFromRight shrinks textArea, so the arrow and its gap must be taken off before the
        // text is drawn, or a long text would run under the arrow.
        drawChevron (g, textArea.removeFromRight (12.0f));
        textArea.removeFromRight (6.0f);
    }

    g.setFont (getPopupMenuFont());
    g.drawFittedText (text, textArea.getSmallestIntegerContainer(), juce::Justification::centredLeft, 1);
}

void CindralLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int,
                                                    int& idealWidth, int& idealHeight)
{
    idealHeight = isSeparator ? kMenuSeparatorHeight : kMenuItemHeight;
    // The text gets 64 extra: 4 go to the row's margins, 26 to the text insets and 18 to a
    // sub-menu arrow with its gap, which leaves 16 spare. Widen this sum when drawPopupMenuItem
    // takes more room.
    idealWidth = isSeparator ? 50 : getPopupMenuFont().getStringWidth (text) + (int) (2.0f * kMenuTextInset) + 36;
}

//==============================================================================
void CindralLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                       juce::TextLayout& textLayout)
{
    const auto& palette = tokens().colours;
    const auto bounds = alert.getLocalBounds().toFloat();

    // The window itself is square: its corners show the editor's own canvas around the plate.
    g.fillAll (palette.canvas);
    fillPlate (g, bounds.reduced (kBoxInset), tokens().radius.meter);

    // The title takes the panel titles' ember, the message the secondary text.
    const auto titleLength = alert.getName().length();
    // JUCE joins the window's name and message in one layout, so a run's start position tells
    // which it belongs to. With a name of 11 characters, a run starting at 0 is title and one
    // starting at 11 or later is message. The colours are written into the caller's layout before
    // it is drawn.
    for (int i = 0; i < textLayout.getNumLines(); ++i)
        for (auto* run : textLayout.getLine (i).runs)
            run->colour = run->stringRange.getStart() < titleLength ? palette.ember400 : palette.textSecondary;

    // The text gets what remains between 28 at the top and 56 at the bottom, the button height
    // plus 20; the text area JUCE passes in is not used.
    textLayout.draw (g, bounds.withTrimmedTop (kTextTop)
                         .withTrimmedBottom ((float) getAlertWindowButtonHeight() + 20.0f));
}

juce::Font CindralLookAndFeel::getAlertWindowTitleFont()
{
    return roleFont (TypeStyle::Module, kTitleHeight);
}

juce::Font CindralLookAndFeel::getAlertWindowMessageFont()
{
    return roleFont (TypeStyle::Control, kMessageHeight);
}

juce::Font CindralLookAndFeel::getAlertWindowFont()
{
    return getAlertWindowMessageFont();
}

// drawAlertBox calls this too, so a new height also moves the lower limit of the message.
int CindralLookAndFeel::getAlertWindowButtonHeight()
{
    return kButtonHeight;
}

//==============================================================================
void CindralLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool isHighlighted, bool isDown)
{
    const auto& palette = tokens().colours;
    const auto corner = tokens().radius.button;
    // A pressed face moves down one pixel. drawButtonText applies the same shift, and the two must
    // stay equal or the caption slides on its face.
    const auto face = button.getLocalBounds().toFloat().reduced (kButtonFaceInset).translated (0.0f, isDown ? 1.0f : 0.0f);

    // Painted first and one pixel larger all round, so that a dark rim remains visible around the
    // face. The corner grows by the same pixel to keep both curves parallel.
    g.setColour (palette.controlWell);
    g.fillRoundedRectangle (face.expanded (1.0f), corner + 1.0f);

    // An amount of 0 leaves the colour unchanged, so hover and press combine without separate
    // branches.
    const auto base = palette.graphite700.brighter (isHighlighted ? 0.08f : 0.0f).darker (isDown ? 0.1f : 0.0f);
    g.setGradientFill (juce::ColourGradient::vertical (base.brighter (0.12f), face.getY(), base.darker (0.23f), face.getBottom()));
    g.fillRoundedRectangle (face, corner);

    g.setColour (palette.edgeTop.withAlpha (isDown ? 0.08f : 0.28f));
    g.fillRect (face.reduced (corner, 0.0f).withHeight (1.0f).translated (0.0f, 1.0f));
    g.setColour (juce::Colours::black.withAlpha (0.42f));
    g.drawRoundedRectangle (face.reduced (0.5f), corner, 1.0f);

    // Drawn last, on the shifted face, so that the frame follows a pressed button.
    if (button.hasKeyboardFocus (false))
        drawHotFrame (g, face, 1.0f);
}

void CindralLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    g.setColour (button.findColour (juce::TextButton::textColourOffId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    // The ui:: prefix is needed because LookAndFeel has a member named drawLabel, which would hide
    // the free function here.
    ui::drawLabel (g, button.getButtonText(), button.getLocalBounds().toFloat().translated (0.0f, isDown ? 1.0f : 0.0f),
               TypeStyle::Control, juce::Justification::centred);
}

int CindralLookAndFeel::getTextButtonWidthToFitText (juce::TextButton& button, int)
{
    // labelWidth measures the text as drawLabel draws it, in capitals and with tracking. A label
    // 50.3 wide gives 51 + 48 = 99; one 30 wide gives 78 and is raised to 96.
    return juce::jmax (96, (int) std::ceil (labelWidth (button.getButtonText(), TypeStyle::Control)) + 2 * kButtonPadding);
}

//==============================================================================
void CindralLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // drawWell's shadow reaches 0.75 past its area on the left and right, and the inset keeps
    // those edges inside the component.
    drawWell (g, juce::Rectangle<int> (width, height).toFloat().reduced (1.0f), tokens().radius.button);
}

void CindralLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Passing true counts focus held by a child component as the editor's own. A read-only field
    // keeps the plain outline even when focused.
    const auto focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (juce::Rectangle<int> (width, height).toFloat().reduced (0.5f), tokens().radius.button,
                            focused ? 1.5f : 1.0f);
}

} // namespace cindral::ui
