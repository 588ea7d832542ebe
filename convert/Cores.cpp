#include "convert/Cores.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace sw::convert {
namespace {

// The budget a ThreadBudgetOverride sets; 0 when none does.
std::atomic<int> g_override{0};

} // namespace

int usableCores()
{
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0
               ? CPU_COUNT(&allowed)
               : static_cast<int>(std::thread::hardware_concurrency());
}

int threadBudget()
{
    const int set = g_override.load(std::memory_order_relaxed);
    return std::max(set != 0 ? set : usableCores(), 1);
}

int defaultJobs()
{
    return threadBudget();
}

ThreadBudgetOverride::ThreadBudgetOverride(int threads)
    : m_before(g_override.exchange(std::max(threads, 1), std::memory_order_relaxed))
{
}

ThreadBudgetOverride::~ThreadBudgetOverride()
{
    g_override.store(m_before, std::memory_order_relaxed);
}

} // namespace sw::convert
