#pragma once

namespace harkdeck {

inline constexpr int kSliderMax = 100;

// The level a block must pass to open the Vox gate. The slider's top is
// position 0, so a higher thumb is a higher threshold.
constexpr int VoxThreshold(int sliderPosition) { return kSliderMax - sliderPosition; }
// The slider position that sets this threshold.
constexpr int SliderPositionForThreshold(int threshold) { return kSliderMax - threshold; }

}  // namespace harkdeck
