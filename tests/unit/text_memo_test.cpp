// The per-pass memo of values by text: one computation per distinct text, the same answer for
// the same text however many texts it holds, and references that outlive its growth.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "modules/engine/text_memo.hpp"

namespace {

using modules::engine::TextMemo;

TEST(TextMemo, ComputesOncePerDistinctTextAndAnswersItsOwnValue) {
  TextMemo<std::string> memo;
  std::vector<std::string> made;
  const auto make = [&](std::string_view text) {
    made.emplace_back(text);
    return "<" + std::string(text) + ">";
  };
  // Texts a length-first comparison must still tell apart: equal lengths, one a prefix of
  // another, the empty text, an embedded NUL.
  const std::vector<std::string> texts = {
      "本科", "专科", "本科批", "", std::string("a\0b", 3), std::string("a\0c", 3), "a"};
  for (int round = 0; round < 3; ++round) {
    for (const auto& text : texts) {
      SCOPED_TRACE(text);
      EXPECT_EQ(memo.Get(text, make), "<" + text + ">");
    }
  }
  EXPECT_EQ(made, texts);
  EXPECT_EQ(memo.size(), texts.size());
}

// Past a handful of texts the memo looks them up by hash: the values, the count of
// computations and the references handed out before must not change when it does.
TEST(TextMemo, KeepsItsAnswersAndReferencesAsItGrows) {
  TextMemo<int> memo;
  int computed = 0;
  const auto make = [&](std::string_view text) {
    ++computed;
    return static_cast<int>(text.size()) * 1000 + text.back();
  };
  std::vector<std::string> texts;
  std::vector<const int*> first;
  for (int i = 0; i < 200; ++i) {
    texts.push_back("文*0." + std::to_string(i) + "+专*1");
    first.push_back(&memo.Get(texts.back(), make));
  }
  EXPECT_EQ(computed, 200);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    const int& again = memo.Get(texts[i], make);
    EXPECT_EQ(&again, first[i]);
    EXPECT_EQ(again, static_cast<int>(texts[i].size()) * 1000 + texts[i].back());
  }
  EXPECT_EQ(computed, 200);
  EXPECT_EQ(memo.size(), 200u);
}

}  // namespace
