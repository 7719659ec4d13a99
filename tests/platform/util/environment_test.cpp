/*
 * Checks that environment variables can be set, read back unchanged and unset, with an unset
 * variable reading as an empty string.
 */
#include "yp/environment.h"

#include <gtest/gtest.h>

namespace {

TEST(Environment, ReadsSetsAndUnsetsVariables) {
    const std::string name = "QUARN_ENVIRONMENT_TEST_VARIABLE";
    // Clears any inherited value first; unsetting a variable that may not exist must also succeed.
    ASSERT_TRUE(yp::Environment::Unset(name));
    EXPECT_EQ(yp::Environment::Get(name), "");
    ASSERT_TRUE(yp::Environment::Set(name, "C:\\Program Files\\x y"));
    EXPECT_EQ(yp::Environment::Get(name), "C:\\Program Files\\x y");
    // Long enough that a small fixed read buffer would cut it.
    const std::string longValue(5000, 'v');
    ASSERT_TRUE(yp::Environment::Set(name, longValue));
    EXPECT_EQ(yp::Environment::Get(name), longValue);
    ASSERT_TRUE(yp::Environment::Unset(name));
    EXPECT_EQ(yp::Environment::Get(name), "");
}

}  // namespace
