#pragma once

#include <QByteArray>

namespace vesk::test {

// The test main fails the running test on any warning of Qt or of our logging. A test that means to
// cause warnings of one category says so with one of these: while it lives, that category's
// warnings are counted instead.
class ExpectedWarnings {
public:
    explicit ExpectedWarnings(const char* category);
    ~ExpectedWarnings();
    ExpectedWarnings(const ExpectedWarnings&) = delete;
    ExpectedWarnings& operator=(const ExpectedWarnings&) = delete;

    int count() const { return m_count; }

    // Called by the test main's message handler; false when no expectation takes the warning.
    static bool take(const char* category);

private:
    QByteArray m_category;
    int m_count = 0;
    ExpectedWarnings* m_outer;
};

} // namespace vesk::test
