// Stored-text limits of record descriptions: characters are code points, lists count joined.
#include "record/text_length.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Limited {
  std::string Name;
  std::vector<std::string> Tags;
  std::string Note;
  std::string Free;

  static const record::Description<Limited>& Describe() {
    using F = record::Field<Limited>;
    // The number after the flags limits characters and the one after that limits bytes. A limit of
    // 0 or one left out means no limit, so Note is measured in bytes alone and Free not at all.
    static const record::Description<Limited> d{
        "test.Limited",
        "limited",
        {
            F{"Name", "name", "name", &Limited::Name, {}, {}, {}, 3},
            F{"Tags", "tags", "tags", &Limited::Tags, {}, {}, {}, 5},
            F{"Note", "note", "", &Limited::Note, {}, {}, {}, 0, 4},
            F{"Free", "free", "free", &Limited::Free},
        }};
    return d;
  }
};

TEST(TextLength, CountsCodePointsNotBytes) {
  EXPECT_EQ(record::CountCodePoints(""), 0u);
  EXPECT_EQ(record::CountCodePoints("abc"), 3u);
  // Two characters of three bytes each: a byte count would give 6.
  EXPECT_EQ(record::CountCodePoints("北京"), 2u);
  EXPECT_EQ(record::CountCodePoints("\xF0\x9F\x98\x80x"), 2u);  // U+1F600 and x
}

TEST(TextLength, FirstMemberOverItsLimitIsNamed) {
  struct Case {
    const char* name;
    Limited rec;
    std::string error;  // empty: fits
  };
  // The commas count: "ab,cd" is exactly 5 characters and fits, while "ab,cde" is 6. The two
  // characters of the hidden member take 6 bytes, over its limit of 4.
  const std::vector<Case> cases = {
      {"all at the limit", {"北京市", {"ab", "cd"}, "abcd", std::string(1000, 'f')}, ""},
      {"one character over", {"北京市区", {}, "", ""}, "name长度不能超过3个字符"},
      {"list joined with commas", {"", {"ab", "cde"}, "", ""}, "tags长度不能超过5个字符"},
      {"bytes of a hidden member", {"", {}, "北京", ""}, "Note长度不能超过4字节"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto st = record::CheckTextLengths(c.rec);
    if (c.error.empty()) {
      EXPECT_TRUE(st.ok()) << st.error().message;
    } else {
      ASSERT_FALSE(st.ok());
      // The message names the JSON key, or the member's own name when the key is empty, as with
      // Note.
      EXPECT_EQ(st.error().message, c.error);
    }
  }
}

TEST(TextLength, PartialUpdateKeysAreColumnsIgnoringCase) {
  // "NAME" and "name" both address the column limited to 3. The number 12345678 passes despite its
  // eight digits, because the limit applies to text.
  const record::JsonObject fits = {{"NAME", record::JsonValue(std::string("abc"))},
                                   {"free", record::JsonValue(std::string(500, 'x'))},
                                   {"name", record::JsonValue(12345678)}};
  EXPECT_TRUE(record::CheckColumnTextLengths<Limited>(fits).ok());
  const record::JsonObject tooLong = {{"Name", record::JsonValue(std::string("abcd"))}};
  const auto st = record::CheckColumnTextLengths<Limited>(tooLong);
  ASSERT_FALSE(st.ok());
  // The message repeats the key as the caller wrote it, not the column's lower-case name.
  EXPECT_EQ(st.error().message, "Name长度不能超过3个字符");
}

}  // namespace
