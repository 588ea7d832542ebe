// How many cores this process may run on: the readers and the walkers ask before they start a
// second thread, which on one core costs more than it saves.
#pragma once

namespace sw::convert {

// The cores of this process's affinity, which may be fewer than the machine has.
[[nodiscard]] int usableCores();

} // namespace sw::convert
