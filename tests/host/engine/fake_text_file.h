// A text file for block cache tests: the four block operations over bytes in
// memory, recording every call and able to fail one chosen call. Blocks past
// the data read as blanks through ReadBlocks; ReadBlock refuses them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "orm/result_codes.h"
#include "orm/tables.h"

namespace enginetest {

struct BlockCall {
  char op;  // 'r' ReadBlock, 'R' ReadBlocks, 'w' WriteBlock, 'W' WriteBlocks
  uint32_t first;
  uint16_t count;
  bool operator==(const BlockCall&) const = default;
};

struct FakeTextFile {
  static constexpr size_t kBlock = 4096;

  const orm::TextFileOpsTable* ops;
  std::string bytes;  // whole blocks
  std::vector<BlockCall> calls;
  int failReadsAfter = -1;   // the read call after this many more fails
  int failWritesAfter = -1;  // the write call after this many more fails

  FakeTextFile();
  explicit FakeTextFile(uint32_t blocks) : FakeTextFile() {
    bytes.resize(blocks * kBlock);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = Pattern(i);
  }
  // The byte a fresh file holds at offset i.
  static char Pattern(size_t i) { return static_cast<char>('a' + (i / kBlock * 7 + i % 251) % 26); }

  uint32_t Blocks() const { return static_cast<uint32_t>(bytes.size() / kBlock); }
  size_t Count(char op) const {
    size_t n = 0;
    for (const BlockCall& c : calls) n += c.op == op;
    return n;
  }

  static FakeTextFile* Of(orm::TextFile* f) { return reinterpret_cast<FakeTextFile*>(f); }
  static bool Fails(int& after) { return after >= 0 && after-- == 0; }

  static uint16_t Read(orm::TextFile* f, uint32_t first, void* buffer, uint16_t count, char op) {
    FakeTextFile* self = Of(f);
    self->calls.push_back({op, first, count});
    if (Fails(self->failReadsAfter)) return orm::kReadFailed;
    if (op == 'r' && first > self->Blocks()) return orm::kReadFailed;
    auto* out = static_cast<char*>(buffer);
    for (uint16_t i = 0; i < count; ++i) {
      uint32_t b = first + i;
      if (b <= self->Blocks())
        std::memcpy(out + i * kBlock, self->bytes.data() + (b - 1) * kBlock, kBlock);
      else
        std::memset(out + i * kBlock, ' ', kBlock);
    }
    return orm::kOk;
  }
  static uint16_t Write(orm::TextFile* f, uint32_t first, const void* buffer, uint16_t count, char op) {
    FakeTextFile* self = Of(f);
    self->calls.push_back({op, first, count});
    if (Fails(self->failWritesAfter)) return orm::kWriteFailed;
    size_t end = (first - 1 + count) * kBlock;
    if (self->bytes.size() < end) self->bytes.resize(end, ' ');
    std::memcpy(self->bytes.data() + (first - 1) * kBlock, buffer, count * kBlock);
    return orm::kOk;
  }
  static uint16_t ReadBlock(orm::TextFile* f, uint32_t b, void* buf) { return Read(f, b, buf, 1, 'r'); }
  static uint16_t WriteBlock(orm::TextFile* f, uint32_t b, void* buf) { return Write(f, b, buf, 1, 'w'); }
  static uint16_t ReadBlocks(orm::TextFile* f, uint32_t b, void* buf, uint16_t n) {
    return Read(f, b, buf, n, 'R');
  }
  static uint16_t WriteBlocks(orm::TextFile* f, uint32_t b, void* buf, uint16_t n) {
    return Write(f, b, buf, n, 'W');
  }

  static constexpr orm::TextFileOpsTable kOps = {&ReadBlock, &WriteBlock, &ReadBlocks, &WriteBlocks};
};

inline FakeTextFile::FakeTextFile() : ops(&kOps) {}

}  // namespace enginetest
