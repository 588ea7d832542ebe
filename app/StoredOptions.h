// The conversion options that the window keeps in the settings store without a control on the
// window itself: each option of the table that has a settings key, under that key, with the
// option's default when the key is absent.
#pragma once

#include "convert/ConversionOptions.h"
#include "convert/OptionTable.h"
#include "platform/SettingsStore.h"

#include <string>
#include <vector>

namespace sw::app {

// Fills the options from the store's keys of `table` ("Dialect", "Create Form", "Rows Per Insert",
// ..., "Null Texts" separated by "|", "Max Cells"); an absent key keeps the option's default.
// Returns one message for each stored value that means nothing (that option keeps its default), e.g.
//   The setting "Dialect" holds "db2", which is not one of: custom, ansi, ... .
// An unusable "Max Cells" keeps the default limit without a message.
[[nodiscard]] std::vector<std::string> readStoredOptions(const platform::SettingsStore& settings,
                                                         convert::ConversionOptions& options,
                                                         convert::OptionTable table = convert::optionTable());

// Writes each option of `table` that has a settings key, as the texts readStoredOptions takes.
void writeStoredOptions(platform::SettingsStore& settings, const convert::ConversionOptions& options,
                        convert::OptionTable table = convert::optionTable());

} // namespace sw::app
