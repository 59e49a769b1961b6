// Linked into every test of the toy's components: each test starts and ends with the toy's
// process-wide state as a fresh process has it, whatever the test before it left behind.
#include <gtest/gtest.h>

#include "src/singletons.h"

namespace {

class FreshSingletons : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { resetSingletons(); }
    void OnTestEnd(const testing::TestInfo&) override { resetSingletons(); }
};

const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshSingletons);
    return true;
}();

} // namespace
