#include "convert/LinesAhead.h"

#include <sched.h>

namespace sw::convert {

bool linesAheadPay(int64_t cells)
{
    constexpr int64_t kWorthwhileCells = 20'000;
    // The cores this process may run on, which may be fewer than the machine has.
    cpu_set_t allowed;
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                          ? CPU_COUNT(&allowed)
                          : static_cast<int>(std::thread::hardware_concurrency());
    return cells >= kWorthwhileCells && cores > 1;
}

} // namespace sw::convert
