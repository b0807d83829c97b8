// The records between the bridge and the engine: decoding input, encoding
// output, rejecting malformed input, and the C entry around them.
#include "entry/wire.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entry/lib.hpp"
#include "lex/tokens.hpp"
#include "source/token_dump.hpp"
#include "support/text_print.hpp"

namespace marrow::entry {
namespace {

using lex::Delimiter;
using lex::TokenKind;
using lex::TokenStream;

// Builds record buffers byte by byte, as the bridge writes them, noting the
// offsets at which every group opened so far is closed again.
struct Bytes {
  std::string b;
  int depth = 0;
  std::vector<size_t> balanced_ends;

  Bytes& end_record() {
    if (depth == 0) balanced_ends.push_back(b.size());
    return *this;
  }

  Bytes& u8(uint8_t v) {
    b += static_cast<char>(v);
    return *this;
  }
  Bytes& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes& raw(std::string_view s) {
    b.append(s.data(), s.size());
    return *this;
  }
  Bytes& kind(RecordKind k) { return u8(static_cast<uint8_t>(k)); }
  Bytes& text(RecordKind k, uint32_t span, std::string_view s) {
    return kind(k).u32(span).u32(static_cast<uint32_t>(s.size())).raw(s).end_record();
  }
  Bytes& ident(uint32_t span, std::string_view s) { return text(RecordKind::Ident, span, s); }
  Bytes& literal(uint32_t span, std::string_view s) { return text(RecordKind::Literal, span, s); }
  Bytes& resolved_ident(uint32_t span, uint32_t resolution, std::string_view s) {
    return kind(RecordKind::ResolvedIdent)
        .u32(span)
        .u32(resolution)
        .u32(static_cast<uint32_t>(s.size()))
        .raw(s)
        .end_record();
  }
  Bytes& punct(uint32_t span, char c, uint8_t joint) {
    return kind(RecordKind::Punct).u32(span).u8(static_cast<uint8_t>(c)).u8(joint).end_record();
  }
  // Input form: three spans. Output form: one.
  Bytes& open(uint8_t delim, uint32_t whole, uint32_t open, uint32_t close) {
    ++depth;
    return kind(RecordKind::Open).u8(delim).u32(whole).u32(open).u32(close);
  }
  Bytes& open(uint8_t delim, uint32_t span) {
    ++depth;
    return kind(RecordKind::Open).u8(delim).u32(span);
  }
  Bytes& close() {
    --depth;
    return kind(RecordKind::Close).end_record();
  }

  const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(b.data()); }
  size_t size() const { return b.size(); }
};

// The input header: a span table of `count` entries, and the flags.
bool is_text(RecordKind k) { return k == RecordKind::Ident || k == RecordKind::Literal; }

Bytes with_spans(uint32_t count, uint8_t flags = 0) {
  return Bytes().u32(count).u8(flags).end_record();
}

// `#[doc = "x"] pub struct r#S<'a>(«&'a u8»);` with a span id per token, the
// type in an invisible group as a declarative macro passes it.
Bytes sample_input() {
  return with_spans(20)
      .punct(1, '#', 0)
      .open(2, 2, 3, 4)
      .ident(5, "doc")
      .punct(6, '=', 0)
      .literal(7, "\"x\"")
      .close()
      .ident(8, "pub")
      .ident(9, "struct")
      .ident(10, "r#S")
      .punct(11, '<', 0)
      .punct(12, '\'', 1)
      .ident(13, "a")
      .punct(14, '>', 0)
      .open(0, 15, 16, 17)
      .open(3, 18, 18, 18)
      .punct(19, '&', 0)
      .punct(19, '\'', 1)
      .ident(19, "a")
      .ident(19, "u8")
      .close()
      .close()
      .punct(0, ';', 0);
}

TEST(Wire, DecodesTokensSpansAndGroups) {
  Bytes in = sample_input();
  Result<TokenStream> decoded = decode(in.data(), in.size());
  ASSERT_TRUE(decoded) << decoded.error().message;
  const TokenStream& s = *decoded;

  EXPECT_EQ(lex::dump(s),
            "punct # @1\n"
            "open [ @3\n"
            "ident doc @5\n"
            "punct = @6\n"
            "literal \"x\" @7\n"
            "close ] @4\n"
            "ident pub @8\n"
            "ident struct @9\n"
            "ident r#S raw @10\n"
            "punct < @11\n"
            "punct ' joint @12\n"
            "ident a @13\n"
            "punct > @14\n"
            "open ( @16\n"
            "open <none> @18\n"
            "punct & @19\n"
            "punct ' joint @19\n"
            "ident a @19\n"
            "ident u8 @19\n"
            "close </none> @18\n"
            "close ) @17\n"
            "punct ; @0\n");
  // Groups keep all three spans and know their partners.
  EXPECT_EQ(s.group_span(1), SpanId{2});
  EXPECT_EQ(s.group_span(5), SpanId{2});
  EXPECT_EQ(s.partner(1), 5u);
  EXPECT_EQ(s.partner(5), 1u);
  EXPECT_EQ(s.group_span(13), SpanId{15});
  EXPECT_EQ(s.partner(13), 20u);
  EXPECT_EQ(s.partner(14), 19u);
  EXPECT_EQ(s[14].delim, Delimiter::None);
  EXPECT_TRUE(s.balanced());
}

TEST(Wire, EncodesGroupsByTheirWholeSpan) {
  Bytes in = sample_input();
  Result<TokenStream> decoded = decode(in.data(), in.size());
  ASSERT_TRUE(decoded) << decoded.error().message;
  Text out;
  ASSERT_TRUE(encode(*decoded, out));

  Bytes expected = Bytes()
                       .punct(1, '#', 0)
                       .open(2, 2)
                       .ident(5, "doc")
                       .punct(6, '=', 0)
                       .literal(7, "\"x\"")
                       .close()
                       .ident(8, "pub")
                       .ident(9, "struct")
                       .ident(10, "r#S")
                       .punct(11, '<', 0)
                       .punct(12, '\'', 1)
                       .ident(13, "a")
                       .punct(14, '>', 0)
                       .open(0, 15)
                       .open(3, 18)
                       .punct(19, '&', 0)
                       .punct(19, '\'', 1)
                       .ident(19, "a")
                       .ident(19, "u8")
                       .close()
                       .close()
                       .punct(0, ';', 0);
  EXPECT_EQ(out, expected.b);
}

TEST(Wire, EncodesWhatTheEngineBuilt) {
  TokenStream s;
  s.push_punct(':', true, SpanId{3});
  s.push_punct(':', false, SpanId{3});
  s.push_ident("r#type", SpanId{0});
  // Located at the one span, resolving names at the other: its own record.
  s.push_resolved_ident("größe", SpanId{5}, SpanId{6});
  s.open(Delimiter::Brace, SpanId{4});
  s.push_literal("\"a\\\"b\"", SpanId{5});
  s.close();
  // The group's own span, not its delimiters', goes out.
  s.open(Delimiter::Parenthesis, SpanId{7}, SpanId{1}, SpanId{2});
  s.close();

  Text out = "prefix";  // encode appends
  ASSERT_TRUE(encode(s, out));
  Bytes expected = Bytes()
                       .raw("prefix")
                       .punct(3, ':', 1)
                       .punct(3, ':', 0)
                       .ident(0, "r#type")
                       .resolved_ident(5, 6, "größe")
                       .open(1, 4)
                       .literal(5, "\"a\\\"b\"")
                       .close()
                       .open(0, 7)
                       .close();
  EXPECT_EQ(out, expected.b);
}

TEST(Wire, DecodesAnEmptyStream) {
  Bytes in = with_spans(1);
  Result<TokenStream> decoded = decode(in.data(), in.size());
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->empty());
  Text out;
  ASSERT_TRUE(encode(*decoded, out));
  EXPECT_TRUE(out.empty());
}

TEST(Wire, RejectsMalformedInput) {
  struct Case {
    const char* name;
    Bytes input;
    const char* message;
  };
  const std::string big_len = Bytes().u32(0xFFFFFFFFu).b;
  const Case cases[] = {
      {"no header", Bytes(), "missing span count at byte 0"},
      {"short header", Bytes().u8(1).u8(0).u8(0), "missing span count at byte 0"},
      {"no spans", with_spans(0).ident(0, "x"), "empty span table at byte 0"},
      {"no flags", Bytes().u32(1), "missing flags at byte 4"},
      {"unknown flags", with_spans(1, 8).ident(0, "x"), "unknown flags at byte 4"},
      {"high flag", with_spans(1, 0x80), "unknown flags at byte 4"},
      {"unknown kind",
       with_spans(1).ident(0, "x").u8(static_cast<uint8_t>(RecordKind::ResolvedIdent) + 1),
       "unknown record kind at byte 15"},
      {"output-only kind", with_spans(2).resolved_ident(0, 1, "x"),
       "unknown record kind at byte 5"},
      {"kind only", with_spans(1).kind(RecordKind::Ident), "truncated record at byte 5"},
      {"short span", with_spans(1).kind(RecordKind::Ident).u8(0).u8(0),
       "truncated record at byte 5"},
      {"no length", with_spans(1).kind(RecordKind::Ident).u32(0), "truncated record at byte 5"},
      {"short text", with_spans(1).kind(RecordKind::Ident).u32(0).u32(3).raw("ab"),
       "truncated record at byte 5"},
      {"huge length", with_spans(1).kind(RecordKind::Literal).u32(0).raw(big_len).raw("1"),
       "truncated record at byte 5"},
      {"empty ident", with_spans(1).ident(0, ""), "empty identifier at byte 5"},
      {"empty literal", with_spans(1).literal(0, ""), "empty literal at byte 5"},
      {"ident span", with_spans(2).ident(2, "x"), "span id out of range at byte 5"},
      {"literal span", with_spans(2).literal(0xFFFFFFFFu, "1"), "span id out of range at byte 5"},
      {"punct span", with_spans(1).punct(1, '+', 0), "span id out of range at byte 5"},
      {"open close span", with_spans(3).open(0, 0, 1, 3).close(), "span id out of range at byte 5"},
      {"letter punct", with_spans(1).punct(0, 'a', 0), "bad punctuation character at byte 5"},
      {"nul punct", with_spans(1).punct(0, '\0', 0), "bad punctuation character at byte 5"},
      {"paren punct", with_spans(1).punct(0, '(', 0), "bad punctuation character at byte 5"},
      {"high punct", with_spans(1).punct(0, '\xC3', 0), "bad punctuation character at byte 5"},
      {"spacing", with_spans(1).punct(0, '+', 2), "bad spacing flag at byte 5"},
      {"punct no spacing", with_spans(1).kind(RecordKind::Punct).u32(0).u8('+'),
       "truncated record at byte 5"},
      {"delimiter", with_spans(1).open(4, 0, 0, 0).close(), "bad delimiter at byte 5"},
      {"open short", with_spans(1).kind(RecordKind::Open).u8(0).u32(0).u32(0),
       "truncated record at byte 5"},
      {"open no delimiter", with_spans(1).kind(RecordKind::Open), "truncated record at byte 5"},
      {"stray close", with_spans(1).ident(0, "x").close(), "unbalanced group close at byte 15"},
      {"close after group", with_spans(1).open(1, 0, 0, 0).close().close(),
       "unbalanced group close at byte 20"},
      {"unclosed", with_spans(1).open(1, 0, 0, 0), "unclosed group at byte 19"},
      {"unclosed inner", with_spans(1).open(1, 0, 0, 0).open(0, 0, 0, 0).close(),
       "unclosed group at byte 34"},
  };
  for (const Case& c : cases) {
    Result<TokenStream> decoded = decode(c.input.data(), c.input.size());
    ASSERT_FALSE(decoded) << c.name;
    EXPECT_EQ(decoded.error().message, std::string("malformed token input: ") + c.message)
        << c.name;
    EXPECT_EQ(decoded.error().start, CALL_SITE) << c.name;
    EXPECT_EQ(decoded.error().end, CALL_SITE) << c.name;
  }
}

// A Punct record takes exactly the characters of PUNCT_CHARS, every byte
// tried: the decoder's check reads the character-class table, so the list
// the wire format names and the table must not drift apart.
TEST(Wire, TakesExactlyThePunctCharsAsPunctuation) {
  for (unsigned c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    const bool listed =
        std::string_view(PUNCT_CHARS.data(), PUNCT_CHARS.size()).find(ch) != std::string_view::npos;
    const Bytes in = with_spans(1).punct(0, ch, 0);
    Result<TokenStream> decoded = decode(in.data(), in.size());
    ASSERT_EQ(static_cast<bool>(decoded), listed) << "byte " << c;
    if (listed) EXPECT_EQ((*decoded)[0].kind, TokenKind::Punct) << "byte " << c;
  }
}

// A prefix of a valid buffer is valid only when it ends between records with
// every group closed; no prefix is read past its end (the sanitizer builds
// check that, each prefix being its own allocation of exact size).
TEST(Wire, RejectsEveryTruncation) {
  Bytes in = sample_input();
  ASSERT_GT(in.balanced_ends.size(), 3u);
  for (size_t len = 0; len < in.size(); ++len) {
    std::string prefix = in.b.substr(0, len);
    Result<TokenStream> decoded =
        decode(reinterpret_cast<const uint8_t*>(prefix.data()), prefix.size());
    bool balanced =
        std::find(in.balanced_ends.begin(), in.balanced_ends.end(), len) != in.balanced_ends.end();
    if (balanced) {
      EXPECT_TRUE(decoded) << "prefix " << len;
    } else {
      EXPECT_FALSE(decoded) << "prefix " << len;
    }
  }
}

// ---- the C entry ----

struct Reply {
  int status = -1;
  std::string bytes;
};

Reply call_entry(const Bytes& in) {
  uint8_t* out = nullptr;
  size_t len = 0;
  Reply r;
  r.status = marrow_derive_error(in.data(), in.size(), &out, &len);
  if (out != nullptr) r.bytes.assign(reinterpret_cast<const char*>(out), len);
  marrow_free(out);
  return r;
}

TEST(Entry, MalformedInputIsAnInternalFailure) {
  Reply r = call_entry(with_spans(1).close());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.bytes, "malformed token input: unbalanced group close at byte 5");
}

TEST(Entry, RefusesMissingBuffers) {
  uint8_t* out = nullptr;
  size_t len = 0;
  EXPECT_EQ(marrow_derive_error(nullptr, 5, &out, &len), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), len), "no input buffer");
  marrow_free(out);
  EXPECT_EQ(marrow_derive_error(nullptr, 0, nullptr, &len), 1);
  EXPECT_EQ(marrow_derive_error(nullptr, 0, &out, nullptr), 1);
}

// An input that is not a type definition comes back as records of a
// compile error (the parser's message), every span within the table once its
// call-site-resolution bit is masked off.
TEST(Entry, AnswersWithOutputRecords) {
  Bytes in =
      with_spans(5).ident(1, "fn").ident(2, "f").open(0, 3, 3, 3).close().open(1, 4, 4, 4).close();
  Reply r = call_entry(in);
  ASSERT_EQ(r.status, 0) << r.bytes;
  // Re-read the output as input records: the output form of Open carries one
  // span, so widen it to three.
  Bytes reread = with_spans(5);
  for (size_t i = 0; i + 4 < r.bytes.size();) {
    // Mask the resolution bit of every span id: records put the span first.
    const auto kind = static_cast<RecordKind>(r.bytes[i]);
    const size_t span_at = kind == RecordKind::Open ? i + 2 : i + 1;
    if (kind != RecordKind::Close)
      r.bytes[span_at + 3] = static_cast<char>(r.bytes[span_at + 3] & 0x7f);
    auto len_at = [&](size_t k) {
      return static_cast<uint32_t>(static_cast<uint8_t>(r.bytes[k])) |
             static_cast<uint32_t>(static_cast<uint8_t>(r.bytes[k + 1])) << 8 |
             static_cast<uint32_t>(static_cast<uint8_t>(r.bytes[k + 2])) << 16 |
             static_cast<uint32_t>(static_cast<uint8_t>(r.bytes[k + 3])) << 24;
    };
    i += is_text(kind)               ? 9 + len_at(i + 5)
         : kind == RecordKind::Punct ? 7
         : kind == RecordKind::Open  ? 6
                                     : 1;
  }
  const auto* p = reinterpret_cast<const uint8_t*>(r.bytes.data());
  size_t at = 0, n = r.bytes.size();
  auto u32_at = [&](size_t i) {
    return static_cast<uint32_t>(p[i]) | static_cast<uint32_t>(p[i + 1]) << 8 |
           static_cast<uint32_t>(p[i + 2]) << 16 | static_cast<uint32_t>(p[i + 3]) << 24;
  };
  while (at < n) {
    const auto kind = static_cast<RecordKind>(p[at]);
    ASSERT_LE(p[at], static_cast<uint8_t>(RecordKind::Close)) << "at " << at;
    if (is_text(kind)) {
      ASSERT_LE(at + 9, n);
      uint32_t len = u32_at(at + 5);
      ASSERT_LE(at + 9 + len, n);
      reread.raw(r.bytes.substr(at, 9 + len));
      at += 9 + len;
    } else if (kind == RecordKind::Punct) {
      ASSERT_LE(at + 7, n);
      reread.raw(r.bytes.substr(at, 7));
      at += 7;
    } else if (kind == RecordKind::Open) {
      ASSERT_LE(at + 6, n);
      uint32_t span = u32_at(at + 2);
      reread.open(p[at + 1], span, span, span);
      at += 6;
    } else {
      reread.close();
      at += 1;
    }
  }
  Result<TokenStream> out = decode(reread.data(), reread.size());
  ASSERT_TRUE(out) << out.error().message;
  std::string text(lex::text_form(*out));
  EXPECT_EQ(text.rfind(":: core :: compile_error ! {", 0), 0u) << text;
}

// `struct S { b: Backtrace }` under a header with `flags`.
Bytes backtrace_struct(uint8_t flags) {
  return with_spans(8, flags)
      .ident(1, "struct")
      .ident(2, "S")
      .open(1, 3, 4, 5)
      .ident(6, "b")
      .punct(0, ':', 0)
      .ident(7, "Backtrace")
      .close();
}

// The flags of the header reach the expansion: without `provide`, a backtrace
// field is one compile error and the stand-by impls; with it, a provide method.
TEST(Entry, NoProvideFlagTurnsBacktraceFieldsIntoAnError) {
  const Reply nightly_reply = call_entry(backtrace_struct(0));
  const Reply stable_reply = call_entry(backtrace_struct(NO_PROVIDE));
  ASSERT_EQ(nightly_reply.status, 0) << nightly_reply.bytes;
  ASSERT_EQ(stable_reply.status, 0) << stable_reply.bytes;
  EXPECT_NE(nightly_reply.bytes.find("provide_ref"), std::string::npos);
  EXPECT_EQ(nightly_reply.bytes.find("compile_error"), std::string::npos);
  EXPECT_EQ(stable_reply.bytes.find("provide"), std::string::npos);
  EXPECT_NE(stable_reply.bytes.find("backtrace fields need a nightly toolchain"),
            std::string::npos);
  EXPECT_NE(stable_reply.bytes.find("workaround"), std::string::npos) << "stand-by impls";
}

// NO_STD blames a backtrace field for needing std, nightly or not; CORE_ERROR
// names the error trait of the one Error impl (the real or the stand-by one)
// through `::core`: one `std` segment fewer, one `core` more.
TEST(Entry, NoStdAndCoreErrorFlagsReachTheExpansion) {
  auto reply = [&](uint8_t flags) {
    Reply r = call_entry(backtrace_struct(flags));
    EXPECT_EQ(r.status, 0) << r.bytes;
    return r.bytes;
  };
  // Identifier records of `word`: its length, then its text.
  auto count_ident = [](const std::string& bytes, const std::string& word) {
    const std::string record = Bytes().u32(static_cast<uint32_t>(word.size())).b + word;
    size_t n = 0;
    for (size_t at = bytes.find(record); at != std::string::npos; at = bytes.find(record, at + 1)) {
      ++n;
    }
    return n;
  };
  for (uint8_t base : {uint8_t{0}, NO_STD, NO_PROVIDE, uint8_t(NO_STD | NO_PROVIDE)}) {
    SCOPED_TRACE(static_cast<int>(base));
    const std::string std_form = reply(base);
    const std::string core_form = reply(base | CORE_ERROR);
    const bool fails = base != 0;
    EXPECT_EQ(std_form.find("backtrace fields need std") != std::string::npos,
              (base & NO_STD) != 0);
    EXPECT_EQ(std_form.find("provide_ref") != std::string::npos, !fails);
    EXPECT_EQ(count_ident(core_form, "std") + 1, count_ident(std_form, "std"));
    EXPECT_EQ(count_ident(core_form, "core"), count_ident(std_form, "core") + 1);
    EXPECT_EQ(core_form.size(), std_form.size() + 1 + 7 + 7)
        << "`core` is one letter longer and has a leading `::`";
  }
}

}  // namespace
}  // namespace marrow::entry
