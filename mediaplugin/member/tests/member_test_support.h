// Shared pieces of the member tests: a recording actor and a big-endian byte builder.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "member/member_media.h"

namespace cinebox::test {

// Records each notice and its argument in call order and answers every notice with `answer`, so a
// test can make an actor reply with something other than kOk.
struct RecordingActor : MediaActor {
  std::vector<std::pair<uint32_t, uintptr_t>> notices;
  modlet::Result answer = modlet::kOk;
  modlet::Result mediaNotice(uint32_t notice, uintptr_t argument) override {
    notices.emplace_back(notice, argument);
    return answer;
  }
  std::vector<uint32_t> codes() const {
    std::vector<uint32_t> out;
    for (const auto& n : notices) out.push_back(n.first);
    return out;
  }
};

// Big-endian fields, as stored data holds them.
struct Bytes {
  std::vector<uint8_t> data;
  // High byte first: 258 gives 01 02.
  Bytes& i16(int v) {
    data.push_back(uint8_t(v >> 8)), data.push_back(uint8_t(v));
    return *this;
  }
  // Takes a 64-bit value so unsigned 32-bit fields fit too; the cast keeps the low 32 bits, so -2
  // gives FF FF FF FE.
  Bytes& i32(int64_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(uint8_t(uint32_t(v) >> shift));
    return *this;
  }
  Bytes& raw(std::initializer_list<uint8_t> bytes) {
    data.insert(data.end(), bytes);
    return *this;
  }
  // A 32-bit big-endian length, then the characters with no terminator.
  Bytes& text(const std::string& t) {
    i32(int64_t(t.size()));
    data.insert(data.end(), t.begin(), t.end());
    return *this;
  }
};

}  // namespace cinebox::test
