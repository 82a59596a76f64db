// A test program that ends before its run is complete, with exit code 0, as a fault can make one
// end: within a case, or after its last case passed, in the environment's teardown. Its cases run
// only in the two tests of tests/whole-run.sh, which expect it to fail the run and to say where
// the run ended.
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{

bool endInTearDown = false;

class EndsTheProcessInItsTearDown : public testing::Environment
{
public:
    void TearDown() override
    {
        if (endInTearDown)
            std::_Exit(0);
    }
};

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new EndsTheProcessInItsTearDown);

// (_Exit: no exit handler may change the code, the leak checker's included. GoogleTest has
// already flushed the case's opening line.)
TEST(EndingEarlyTest, DISABLED_EndsTheProcessWithinTheCase)
{
    std::_Exit(0);
}

TEST(EndingEarlyTest, DISABLED_PassesBeforeTheTearDownEndsTheProcess)
{
    endInTearDown = true;
}

} // namespace
