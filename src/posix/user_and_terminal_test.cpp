#include "posix/user_and_terminal.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "support/host_fixture.h"

namespace svmenu {
namespace {

// The user set in the environment is the user's own say; the job log names
// the account that the real uid's passwd entry names.
TEST(SessionFacts, TheUserComesFromThePasswdEntryNeverFromTheEnvironment) {
  const passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr);
  const std::string expected = entry->pw_name;
  testing::EnvironmentGuard user("USER", "mallory");
  testing::EnvironmentGuard logname("LOGNAME", "mallory");
  EXPECT_EQ(realUserName(), expected);
}

}  // namespace
}  // namespace svmenu
