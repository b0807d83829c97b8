// Errors only view their messages; a composed message lives in the thread's
// current MessageStore. These check that a view stays valid as long as its
// store, whatever the store keeps after it, that stores hand the thread back
// in order, and that the C entry's own store neither leaks into the next
// call nor disturbs messages its caller holds. (The sanitizer build runs
// these too: a view read after its store ended is a use after free there.)
#include "base/message_store.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/diagnostic.hpp"
#include "base/result.hpp"
#include "entry/wire.hpp"
#include "support/entry_support.hpp"
#include "support/test_support.hpp"

namespace marrow {
namespace {

constexpr Diagnostic EXPECTED = diagnostic("expected {} here");
constexpr Diagnostic WRAPPED = diagnostic("[{}]");

// Messages of every size, from empty to several blocks' worth, each kept
// beside the text it must read as; some are composed from earlier messages,
// as the cursor composes its end-of-input form from another error's message.
TEST(MessageStore, KeptMessagesStayPutWhileTheStoreGrows) {
  MessageStore store;
  std::vector<ExpansionError> errors;
  std::vector<std::string> expected;
  for (size_t i = 0; i < 400; ++i) {
    if (i % 7 == 3) {
      const ExpansionError& from = errors[i / 2];
      errors.push_back(error_at(SpanId{1}, WRAPPED, from.message));
      expected.push_back("[" + expected[i / 2] + "]");
    } else {
      const std::string detail(i % 5 == 0 ? i * 13 : i % 40, static_cast<char>('a' + i % 26));
      errors.push_back(error_at(SpanId{1}, EXPECTED, detail));
      expected.push_back("expected " + detail + " here");
    }
  }
  for (size_t i = 0; i < errors.size(); ++i) {
    ASSERT_EQ(std::string(errors[i].message), expected[i]) << i;
  }
  // A message of no bytes at all is the one case that keeps nothing.
  MessageStore empty_one;
  EXPECT_TRUE(MessageStore::keep("", "", "").empty());
  EXPECT_TRUE(empty_one.empty());
}

// A store is current from its making to its end; then the one before it is
// again, down to the thread's lasting store, whose messages no store's end
// touches.
TEST(MessageStore, StoresNestAndHandTheThreadBack) {
  const ExpansionError lasting = error_at(SpanId{2}, EXPECTED, "`lasting`");
  {
    MessageStore outer;
    {
      MessageStore inner;
      const ExpansionError e = error_at(SpanId{3}, EXPECTED, "`inner`");
      EXPECT_FALSE(inner.empty());
      EXPECT_TRUE(outer.empty());
      EXPECT_EQ(e.message, "expected `inner` here");
    }
    const ExpansionError e = error_at(SpanId{4}, EXPECTED, "`outer`");
    EXPECT_FALSE(outer.empty());
    EXPECT_EQ(e.message, "expected `outer` here");
    // A diagnostic without a detail keeps nothing: it views its own text.
    MessageStore plain;
    const ExpansionError p = error_at(SpanId{5}, EXPECTED);
    EXPECT_TRUE(plain.empty());
    EXPECT_EQ(p.message.data(), EXPECTED.text);
  }
  MessageStore after;
  EXPECT_TRUE(after.empty());
  EXPECT_EQ(lasting.message, "expected `lasting` here");
}

std::string records_of(const char* text) {
  std::unique_ptr<testing::Source> src = testing::lex_source(text);
  return testing::input_records(src->tokens, src->map->span_count());
}

// The entry's messages live for its call alone: a failure it reports is
// copied out before they go, the next call composes its own, and a caller's
// messages and current store are as they were.
TEST(MessageStore, EachEntryCallKeepsItsMessagesToItself) {
  const std::string failing = records_of("pub struct E { a: u32 b: u32 }");
  const std::string malformed =
      std::string("\1\0\0\0\0", 5) + static_cast<char>(entry::RecordKind::Close);
  const ExpansionError held = error_at(SpanId{6}, EXPECTED, "`held`");
  const testing::EntryReply first = testing::call_entry(failing);
  ASSERT_EQ(first.status, 0);
  ASSERT_NE(first.bytes.find("\"expected `,`\""), std::string::npos) << first.bytes;

  MessageStore caller;
  for (int round = 0; round < 3; ++round) {
    const testing::EntryReply bad = testing::call_entry(malformed);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.bytes, "malformed token input: unbalanced group close at byte 5");
    const testing::EntryReply again = testing::call_entry(failing);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.bytes, first.bytes) << "round " << round;
  }
  // Both calls composed messages, none of them in the caller's store; which
  // is current again once they return.
  EXPECT_TRUE(caller.empty());
  const ExpansionError mine = error_at(SpanId{7}, EXPECTED, "`mine`");
  EXPECT_FALSE(caller.empty());
  EXPECT_EQ(mine.message, "expected `mine` here");
  EXPECT_EQ(held.message, "expected `held` here");
}

}  // namespace
}  // namespace marrow
