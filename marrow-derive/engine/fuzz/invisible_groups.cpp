#include "invisible_groups.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "entry/wire.hpp"

namespace marrow::fuzz {
namespace {

using entry::RecordKind;

constexpr uint8_t DELIM_NONE = static_cast<uint8_t>(lex::Delimiter::None);
constexpr size_t OPEN_BYTES = 14;  // kind, delimiter, three span ids
constexpr size_t LEVEL_BYTES = OPEN_BYTES + 1;

uint32_t read_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put_u32(std::string& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xff);
}

struct Record {
  size_t begin, end;  // byte range
  RecordKind kind;
  uint32_t span;        // Open: its whole span; Close: its group's closing span
  uint32_t close_span;  // Open only
  bool joint;           // Punct only
  char punct;           // Punct only
};

// The records after the input header, or none when they are malformed or
// their groups do not balance.
std::vector<Record> records(const uint8_t* data, size_t size) {
  std::vector<Record> out;
  std::vector<size_t> open;  // indices of the Open records not closed yet
  if (size < entry::INPUT_HEADER) return {};
  size_t i = entry::INPUT_HEADER;
  while (i < size) {
    Record r{i, 0, static_cast<RecordKind>(data[i]), 0, 0, false, 0};
    switch (r.kind) {
      case RecordKind::Ident:
      case RecordKind::Literal:
        if (size - i < 9 || size - i - 9 < read_u32(data + i + 5)) return {};
        r.span = read_u32(data + i + 1);
        i += 9 + read_u32(data + i + 5);
        break;
      case RecordKind::Punct:
        if (size - i < 7) return {};
        r.span = read_u32(data + i + 1);
        r.punct = static_cast<char>(data[i + 5]);
        r.joint = data[i + 6] != 0;
        i += 7;
        break;
      case RecordKind::Open:
        if (size - i < OPEN_BYTES) return {};
        r.span = read_u32(data + i + 2);
        r.close_span = read_u32(data + i + 10);
        open.push_back(out.size());
        i += OPEN_BYTES;
        break;
      case RecordKind::Close:
        if (open.empty()) return {};
        r.span = out[open.back()].close_span;
        open.pop_back();
        i += 1;
        break;
      default:
        return {};
    }
    r.end = i;
    out.push_back(r);
  }
  if (!open.empty()) return {};
  return out;
}

struct Site {
  size_t first, last;  // record indices, inclusive
};

// A fragment never begins right after, nor ends on, a joint punctuation
// character: that would split `'a`, `::` or `=>`.
bool joins_next(const std::vector<Record>& rs, size_t k) {
  return rs[k].kind == RecordKind::Punct && rs[k].joint;
}
bool can_begin(const std::vector<Record>& rs, size_t k) {
  return rs[k].kind != RecordKind::Close && (k == 0 || !joins_next(rs, k - 1));
}

std::vector<Site> token_sites(const std::vector<Record>& rs) {
  std::vector<Site> out;
  for (size_t k = 0; k < rs.size(); ++k) {
    if (!can_begin(rs, k)) continue;
    const RecordKind kind = rs[k].kind;
    if (kind == RecordKind::Ident || kind == RecordKind::Literal) out.push_back({k, k});
    if (kind == RecordKind::Punct && rs[k].punct == '\'' && rs[k].joint && k + 1 < rs.size() &&
        rs[k + 1].kind == RecordKind::Ident) {
      out.push_back({k, k + 1});
    }
  }
  return out;
}

// A balanced run of two records or more, beginning at a record chosen by
// `pick` (or the next one from which such a run exists).
bool run_site(const std::vector<Record>& rs, unsigned pick, Site& site) {
  if (rs.empty()) return false;
  const size_t start = pick % rs.size();
  for (size_t n = 0; n < rs.size(); ++n) {
    const size_t k = (start + n) % rs.size();
    if (!can_begin(rs, k)) continue;
    std::vector<size_t> ends;
    size_t depth = 0;
    for (size_t j = k; j < rs.size(); ++j) {
      if (rs[j].kind == RecordKind::Open) ++depth;
      if (rs[j].kind == RecordKind::Close) {
        if (depth == 0) break;  // the end of the enclosing group
        --depth;
      }
      if (depth == 0 && j > k && !joins_next(rs, j)) ends.push_back(j);
    }
    if (!ends.empty()) {
      site = {k, ends[(pick / rs.size()) % ends.size()]};
      return true;
    }
  }
  return false;
}

// Puts `depth` invisible groups around the records of `site`.
size_t wrap(uint8_t* data, size_t size, size_t max_size, const std::vector<Record>& rs, Site site,
            size_t depth) {
  if (max_size < size) return 0;
  depth = std::min(depth, (max_size - size) / LEVEL_BYTES);
  if (depth == 0) return 0;
  const Record& first = rs[site.first];
  const Record& last = rs[site.last];
  std::string open;
  open += static_cast<char>(RecordKind::Open);
  open += static_cast<char>(DELIM_NONE);
  put_u32(open, first.span);
  put_u32(open, first.span);
  put_u32(open, last.span);
  std::string out(reinterpret_cast<const char*>(data), first.begin);
  for (size_t n = 0; n < depth; ++n) out += open;
  out.append(reinterpret_cast<const char*>(data) + first.begin, last.end - first.begin);
  out.append(depth, static_cast<char>(RecordKind::Close));
  out.append(reinterpret_cast<const char*>(data) + last.end, size - last.end);
  std::memcpy(data, out.data(), out.size());
  return out.size();
}

}  // namespace

size_t wrap_token(uint8_t* data, size_t size, size_t max_size, unsigned pick) {
  const std::vector<Record> rs = records(data, size);
  const std::vector<Site> sites = token_sites(rs);
  if (sites.empty()) return 0;
  return wrap(data, size, max_size, rs, sites[pick % sites.size()], 1);
}

size_t wrap_run(uint8_t* data, size_t size, size_t max_size, unsigned pick) {
  const std::vector<Record> rs = records(data, size);
  Site site;
  if (!run_site(rs, pick, site)) return 0;
  return wrap(data, size, max_size, rs, site, 1);
}

size_t nest(uint8_t* data, size_t size, size_t max_size, unsigned pick, size_t depth) {
  const std::vector<Record> rs = records(data, size);
  Site site;
  const std::vector<Site> tokens = token_sites(rs);
  if (pick % 2 == 0 && !tokens.empty()) {
    site = tokens[(pick / 2) % tokens.size()];
  } else if (!run_site(rs, pick / 2, site)) {
    return 0;
  }
  return wrap(data, size, max_size, rs, site, depth);
}

size_t make_invisible(uint8_t* data, size_t size, unsigned pick) {
  const std::vector<Record> rs = records(data, size);
  std::vector<size_t> delims;  // byte offsets of visible delimiters
  for (const Record& r : rs) {
    if (r.kind == RecordKind::Open && data[r.begin + 1] != DELIM_NONE) {
      delims.push_back(r.begin + 1);
    }
  }
  if (delims.empty()) return 0;
  data[delims[pick % delims.size()]] = DELIM_NONE;
  return size;
}

size_t mutate_invisible(uint8_t* data, size_t size, size_t max_size, unsigned seed) {
  const unsigned pick = seed / 4;
  switch (seed % 4) {
    case 0:
      return wrap_token(data, size, max_size, pick);
    case 1:
      return wrap_run(data, size, max_size, pick);
    case 2: {
      // Mostly a few levels; one time in eight as deep as fits, past the
      // engine's depth limits.
      const size_t depth = pick % 8 == 0 ? 1 + (pick / 8) % 1024 : 2 + (pick / 8) % 6;
      return nest(data, size, max_size, pick >> 13, depth);
    }
    default:
      return make_invisible(data, size, pick);
  }
}

}  // namespace marrow::fuzz
