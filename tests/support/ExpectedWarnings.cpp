/*
 * Keeps the living expectations as a linked stack behind one mutex. A warning is counted by the
 * innermost one of its category, searching outward, so expectations must end in the reverse order
 * of their creation, as scoped objects do.
 */
#include "tests/support/ExpectedWarnings.h"

#include <mutex>

namespace vesk::test {

namespace {

// Warnings may come from worker threads.
std::mutex mutex;
ExpectedWarnings* innermost = nullptr;

} // namespace

ExpectedWarnings::ExpectedWarnings(const char* category) : m_category(category)
{
    std::lock_guard lock(mutex);
    m_outer = innermost;
    innermost = this;
}

ExpectedWarnings::~ExpectedWarnings()
{
    std::lock_guard lock(mutex);
    innermost = m_outer;
}

bool ExpectedWarnings::take(const char* category)
{
    std::lock_guard lock(mutex);
    for (ExpectedWarnings* e = innermost; e; e = e->m_outer) {
        if (category && e->m_category == category) {
            ++e->m_count;
            return true;
        }
    }
    return false;
}

} // namespace vesk::test
