// What has been seen under a credential name stays known within a bound:
// the object remembered longest ago goes first, and one remembered again
// counts as new.

#include <gtest/gtest.h>

#include <cstdint>

#include "host/credential_objects.hpp"

namespace quenro {
namespace {

// On a volume no file system has, so that nothing real is one of them.
platform::ObjectIdentity made_up(std::uint64_t n) { return {~std::uint64_t{0}, n, 7}; }

TEST(CredentialObjectsTest, BoundedAndTheLongestUnseenGoesFirst) {
    remember_credential_object(made_up(0));
    remember_credential_object(made_up(1));
    EXPECT_FALSE(is_credential_object(made_up(2)));
    EXPECT_FALSE(is_credential_object({made_up(1).volume, made_up(1).file, 8}));  // another birth: another object
    // Two more than the bound in all.
    for (std::uint64_t n = 2; n < 2 + kRememberedCredentialObjects; ++n) {
        remember_credential_object(made_up(n));
        // Seen again, as the home's own places are at every call.
        if (n % 1000 == 0) remember_credential_object(made_up(1));
    }
    EXPECT_FALSE(is_credential_object(made_up(0)));
    EXPECT_TRUE(is_credential_object(made_up(1)));
    EXPECT_FALSE(is_credential_object(made_up(2)));
    EXPECT_TRUE(is_credential_object(made_up(3)));
    EXPECT_TRUE(is_credential_object(made_up(1 + kRememberedCredentialObjects)));
}

}  // namespace
}  // namespace quenro
