// How many threads the core keeps busy at once: the one place that decides it. The readers and
// the walkers ask before they start a helper thread, which on one core costs more than it
// saves, and the command line asks for the number of workbooks it converts at once. Tests set
// the number with a ThreadBudgetOverride, to take the paths of one core and of several on any
// machine.
#pragma once

namespace sw::convert {

// The cores of this process's affinity, which may be fewer than the machine has.
[[nodiscard]] int usableCores();

// The threads a conversion may keep busy at once: usableCores(), unless a ThreadBudgetOverride
// says otherwise. At least 1.
[[nodiscard]] int threadBudget();

// How many workbooks to convert at once when the user does not say: one per thread of the
// budget. Each conversion starts helper threads only where threadBudget() allows them.
[[nodiscard]] int defaultJobs();

// Sets threadBudget() for the whole process while it lives, for tests; overrides nest.
//
//   ThreadBudgetOverride oneCore(1);
//   EXPECT_FALSE(linesAheadPay(1'000'000));
class ThreadBudgetOverride {
public:
    explicit ThreadBudgetOverride(int threads);
    ~ThreadBudgetOverride();
    ThreadBudgetOverride(const ThreadBudgetOverride&) = delete;
    ThreadBudgetOverride& operator=(const ThreadBudgetOverride&) = delete;

private:
    int m_before;
};

} // namespace sw::convert
