#include "CoreTestApplication.h"

#include <gtest/gtest.h>

// A test of the core or the tools has the application object of a program without a
// window: the core needs no more.
int main(int argc, char **argv)
{
    CoreTestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
