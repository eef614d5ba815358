/*
 * Maps a channel label and a file name to that file's path inside the channel's folder, accepting
 * only wave or time files the recorder names.
 */
#include "tool/room/recording_path.h"

#include "files/recording_names.h"

namespace harkdeck {

std::optional<std::string> ResolveRecordingPath(const CChannels& channels, std::string_view label,
                                                std::string_view name) {
  constexpr std::string_view kWave = ".wav";
  constexpr std::string_view kTime = ".tim";
  // Both extensions are 4 characters long, so one length serves for both. The name must be longer
  // than that, so ".wav" alone is refused.
  if (name.size() <= kWave.size()) return std::nullopt;
  const std::string_view extension = name.substr(name.size() - kWave.size());
  if (extension != kWave && extension != kTime) return std::nullopt;
  // A time file is checked through its wave file's name: "0101120000.tim" is tested as
  // "0101120000.wav".
  const std::string wave = std::string(name.substr(0, name.size() - kWave.size())) + ".wav";
  if (!IsRecordingWaveFileName(wave)) return std::nullopt;
  // The first channel with the label gives the folder.
  for (const CChannel& channel : channels) {
    if (channel.label == label) return channel.folder + "/" + std::string(name);
  }
  return std::nullopt;
}

}  // namespace harkdeck
