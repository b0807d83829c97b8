// Templates: generated code written as the Rust source it emits.
//
//   static const Template LET = Template(R"rs(let #name = #value;)rs");
//   TokenStream stmt = LET.fill({{"name", binding}, {"value", expr}});
//
// A template is lexed once (keep it in a function-local or file-local
// `static const`). `#name` (a `#` followed by an identifier) is a hole;
// `#[...]` stays an attribute. Filling copies the written tokens with the
// call-site span, or with the span given to fill() (located there, resolving
// names as the call site: see CALL_SITE_RESOLUTION); a hole contributes the
// tokens given for it, keeping their own spans. An unknown or unfilled hole is
// a bug in the template, caught by its unit test.
#pragma once

#include <stdint.h>

#include <initializer_list>

#include "base/str.hpp"
#include "base/vec.hpp"
#include "lex/tokens.hpp"

namespace marrow::lex {

struct Hole {
  Str name;
  const TokenStream* stream;
  uint32_t begin, end;

  Hole(Str n, const TokenStream& s) : name(n), stream(&s), begin(0), end(s.size()) {}
  Hole(Str n, const TokenRange& r) : name(n), stream(r.stream), begin(r.begin), end(r.end) {}
};

class Template {
 public:
  explicit Template(Str source);

  // Where fill_to() stopped: at a hole of `owner`, filling with `span`.
  struct Split {
    const Template* owner;
    uint32_t hole;   // the hole's token index in the template
    uint32_t start;  // where the hole's tokens begin in the output
    SpanId span;

    // Writes the rest of the template, after the tokens the caller appended
    // for the hole, with the holes of that part.
    void finish(TokenStream& out, std::initializer_list<Hole> holes = {}) const;
  };

  TokenStream fill(std::initializer_list<Hole> holes, SpanId span = CALL_SITE) const {
    TokenStream out;
    fill_to(out, Str(), holes, span);
    return out;
  }
  void fill_into(TokenStream& out, std::initializer_list<Hole> holes,
                 SpanId span = CALL_SITE) const {
    fill_to(out, Str(), holes, span);
  }
  // Writes the template up to the hole `stop`, with the holes before it, and
  // stops there: the caller appends that hole's tokens to `out` itself rather
  // than building them apart to be copied in, then writes the rest with
  // Split::finish. The output is the one fill_into() would give with those
  // tokens in the hole. An empty `stop` writes to the end; `after`, when
  // given, resumes after the hole where it stopped (as Split::finish does).
  Split fill_to(TokenStream& out, Str stop, std::initializer_list<Hole> holes,
                SpanId span = CALL_SITE, const Split* after = nullptr) const;

  // The hole names in order of appearance (for tests).
  uint32_t hole_count() const { return static_cast<uint32_t>(holes_.size()); }
  Str hole_name(uint32_t i) const { return tokens_.text(holes_[i]); }

 private:
  TokenStream tokens_;   // holes are kept as an identifier flagged in `holes_`
  Vec<uint32_t> holes_;  // token indices of hole identifiers
};

}  // namespace marrow::lex
