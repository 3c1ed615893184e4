#pragma once
// The one check every failing operation's test needs: did it end the run with
// this message at this place? For EXPECT_TRUE / ASSERT_TRUE.
#include <gtest/gtest.h>

#include <string>

#include "base/fatal_error.h"

namespace svmenu::testing {

template <class Act>
::testing::AssertionResult failsWith(Act&& act, ErrorMessage message, Place place) {
  const std::string wanted = std::string(messageText(message)) + " at " + placeText(place);
  try {
    act();
  } catch (const FatalError& error) {
    if (error.message() == message && error.place() == place) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "failed with " << error.what() << ", want " << wanted;
  }
  return ::testing::AssertionFailure() << "did not fail, want " << wanted;
}

}  // namespace svmenu::testing
