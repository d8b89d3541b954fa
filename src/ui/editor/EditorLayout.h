#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace cindral::ui::layout
{

// Every rectangle is in logical pixels of the editor's canvas, which is scaled to the window.

inline constexpr int kCanvasWidth = 1200;
inline constexpr int kFullHeight = 748;
inline constexpr int kSimpleHeight = 460;

inline constexpr int logicalHeight (bool simpleMode) noexcept { return simpleMode ? kSimpleHeight : kFullHeight; }

using Box = juce::Rectangle<int>;

inline const Box topNav { 0, 0, 1200, 58 };
inline const Box roosterHero { 400, 156, 260, 260 };
inline const Box spectrumPanel { 200, 596, 650, 128 };
inline const Box spectrumPanelSimple { 772, 108, 388, 320 };
inline const Box keyReadout { 40, 396, 248, 44 };
inline const Box shapeStrip { 320, 460, 360, 120 };
inline const Box lfoPanel { 756, 76, 420, 368 };
inline const Box stereoPanel { 696, 460, 280, 120 };
inline const Box footerBar { 866, 596, 310, 128 };

inline const Box freqKnob { 46, 128, 100, 100 };
inline const Box resonanceKnob { 182, 128, 100, 100 };
inline const Box snapKnob { 664, 122, 60, 60 };
inline const Box mixKnob { 1052, 494, 64, 64 };
inline const Box drivePlaceStrip { 336, 122, 156, 36 };
inline const Box deltaSwitch { 520, 414, 108, 30 };
inline const Box autoSnapStrip { 40, 264, 248, 40 };
inline const Box keyLowKnob { 58, 330, 44, 44 };
inline const Box keyHighKnob { 142, 330, 44, 44 };
inline const Box keySenseKnob { 226, 330, 44, 44 };
inline const Box scatterAmtKnob { 40, 508, 44, 44 };
inline const Box scatterOnSwitch { 164, 508, 44, 44 };
inline const Box rollButton { 212, 508, 84, 44 };
inline const Box lowcutKnob { 32, 640, 44, 44 };
inline const Box diceButton { 136, 640, 40, 44 };

struct Plate
{
    Box bounds;
    const char* title;
    bool shownInSimpleLayout;
};

inline const std::array<Plate, 10> modulePlates { {
    { { 24, 76, 280, 368 }, "FREQUENCY TARGET", true },
    { { 320, 76, 420, 368 }, "ZOVAZ ENGINE", true },
    { { 756, 76, 420, 368 }, "MODULATION", false },
    { { 24, 460, 280, 120 }, "SCATTER", false },
    { { 320, 460, 360, 120 }, "PITCH / TIME", false },
    { { 696, 460, 280, 120 }, "STEREO", false },
    { { 992, 460, 184, 120 }, "MIX", false },
    { { 24, 596, 160, 128 }, "LOW CUT", false },
    { { 200, 596, 650, 128 }, "SPECTRUM", true },
    { { 866, 596, 310, 128 }, "OUTPUT", false },
} };

/** The spectrum plate moves with its panel in the simple layout. */
inline constexpr int kSpectrumPlate = 8;
inline const Box spectrumPlateSimple { 756, 76, 420, 368 };

/** Where a point of the canvas comes in the order the keyboard and assistive technology walk:
    0 on the top bar, then 1 + the index of the module plate holding it, so the left column,
    the centre and the right column come before the lower rows, which read left to right;
    points on no plate come last. The spectrum's simple place lies on the right column's
    plate, so the one table serves both layouts. */
inline int focusRegionAt (juce::Point<int> point) noexcept
{
    if (topNav.contains (point))
        return 0;

    for (size_t i = 0; i < modulePlates.size(); ++i)
        if (modulePlates[i].bounds.contains (point))
            return (int) i + 1;

    return (int) modulePlates.size() + 1;
}

/** The update notice under the top bar. */
inline const Box versionLine { 876, 60, 300, 12 };

} // namespace cindral::ui::layout
