#include "convert/LinesAhead.h"

#include "convert/Cores.h"

namespace sw::convert {

bool linesAheadPay(int64_t cells)
{
    constexpr int64_t kWorthwhileCells = 20'000;
    return cells >= kWorthwhileCells && threadBudget() > 1;
}

} // namespace sw::convert
