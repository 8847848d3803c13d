// Numbers beyond a double's range: too small reads as the nearest double (zero), too large is
// refused, whichever way the text spells its magnitude.
#include <gtest/gtest.h>

#include <string>

#include "record/json_value.hpp"

namespace record {
namespace {

std::string Zeros(std::size_t n) {
  return std::string(n, '0');
}

TEST(JsonNumberRange, TooSmallReadsAsZero) {
  // Each text is worth less than half the smallest subnormal double, about 4.9e-324. For example,
  // 123456e-330 is 1.23456e-325, and one followed by 100 zeros with e-500 is 1e-400, so neither
  // the digits nor the exponent alone decides the result.
  const std::string cases[] = {
      "0." + Zeros(400) + "1",
      "-0." + Zeros(400) + "1",
      "1e-400",
      "1.5E-400",
      "123456e-330",
      "0." + Zeros(200) + "1e-200",
      "1" + Zeros(100) + "e-500",
      "1e-200000000",
  };
  for (const auto& text : cases) {
    // The brackets put another token after the number, so the parser must also stop at its exact
    // end.
    auto parsed = ParseJson("[" + text + "]");
    ASSERT_TRUE(parsed) << text << ": " << parsed.error().message;
    ASSERT_TRUE(parsed->asArray()[0].isNumber()) << text;
    EXPECT_EQ(parsed->asArray()[0].asDouble(), 0.0) << text;
  }
}

TEST(JsonNumberRange, SmallDigitsWithALargeExponentStillRead) {
  // The digits alone are 1e-400, which would already read as zero; combined with e300 they give
  // 1e-100.
  auto parsed = ParseJson("0." + Zeros(399) + "1e300");
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_DOUBLE_EQ(parsed->asDouble(), 1e-100);
}

TEST(JsonNumberRange, TooLargeIsOutOfRange) {
  // The fraction case is 1e-11 times 1e400, so 1e389, still above the largest double of about
  // 1.8e308.
  const std::string cases[] = {
      "1e400",
      "-1e400",
      "1" + Zeros(400),
      "1" + Zeros(400) + ".5",
      "0." + Zeros(10) + "1e400",
      "1e200000000",
  };
  for (const auto& text : cases) {
    auto parsed = ParseJson(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_NE(parsed.error().message.find("out of range"), std::string::npos)
        << text << ": " << parsed.error().message;
  }
}

}  // namespace
}  // namespace record
