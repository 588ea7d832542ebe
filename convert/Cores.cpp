#include "convert/Cores.h"

#include <sched.h>

#include <thread>

namespace sw::convert {

int usableCores()
{
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0
               ? CPU_COUNT(&allowed)
               : static_cast<int>(std::thread::hardware_concurrency());
}

} // namespace sw::convert
