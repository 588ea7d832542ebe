// The sample workbooks: "Samples" beside the program when there is one (the build folder),
// otherwise ../share/sheetwright/Samples from the program's folder (installed). The record of
// which there are, kept scrambled in the settings, and "Load Sample/Example Files", which adds
// them to the input list.
#pragma once

#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"
#include "platform/Shell.h"

#include <string>
#include <string_view>

namespace sw::inputs {
class InputList;
}

namespace sw::app {

// The key the sample record is scrambled with.
inline constexpr std::string_view kSampleKey = "marlwick";

// Adds the key's byte codes to the text's, wrapping above 255, byte by byte. The text is
// UTF-8 and each of its bytes (1 to 255) gives one byte of the result, so every path
// round-trips, whatever its characters.
//   UnscrambleText(ScrambleText(t, key), key) == t
[[nodiscard]] std::string ScrambleText(std::string_view text, std::string_view key);
// Subtracts the key's byte codes, wrapping below 1.
[[nodiscard]] std::string UnscrambleText(std::string_view text, std::string_view key);

// The settings hold text: each scrambled byte is stored as the character of that code.
[[nodiscard]] std::string bytesToStoredText(std::string_view bytes);
[[nodiscard]] std::string storedTextToBytes(std::string_view stored);

// Writes "Snapshot": the scrambled full paths of the files in the samples folder, joined by
// "|", in listing order; the empty text when there are none.
void RecordSampleList(platform::SettingsStore& settings, const std::string& programFolder);

// True when a row of the list has exactly this text.
[[nodiscard]] bool ListHasItem(const inputs::InputList& list, const std::string& text);

struct SampleServices {
    platform::SettingsStore& settings;
    platform::MessageBoxes& boxes;
    platform::Shell& shell;
    std::string programFolder;
};

// Adds every recorded sample that still exists and is not listed yet, then offers to open the
// samples folder.
void LoadSampleFiles(inputs::InputList& list, SampleServices& services);

inline constexpr const char* kOpenSamplesQuestion =
    "Would you like this software to open the folder where these sample files are stored (so that you can "
    "view them before working with them)?";

} // namespace sw::app
