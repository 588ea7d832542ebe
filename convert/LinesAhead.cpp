#include "convert/LinesAhead.h"

#include <sched.h>

namespace sw::convert {

int usableCores()
{
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                 : static_cast<int>(std::thread::hardware_concurrency());
}

bool linesAheadPay(int64_t cells)
{
    constexpr int64_t kWorthwhileCells = 20'000;
    return cells >= kWorthwhileCells && usableCores() > 1;
}

} // namespace sw::convert
