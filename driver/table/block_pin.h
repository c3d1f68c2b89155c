// A pin of one block of a text file's cache, released when it goes out of
// scope. A text file has one pin at a time; its handle is kept in the file.
#pragma once

#include <cstdint>

#include "binding/bound_services.h"
#include "orm/result_codes.h"
#include "textfile/text_file.h"

namespace table {

class BlockPin {
 public:
  explicit BlockPin(orm::TextFile* file) : file_(file) {}
  BlockPin(const BlockPin&) = delete;
  BlockPin& operator=(const BlockPin&) = delete;
  ~BlockPin() { Release(); }

  // Pins block `block` (from 1) of the file; `fresh` pins a block past the
  // end without reading it.
  uint16_t Get(uint32_t block, bool fresh = false) {
    Release();
    void* data = nullptr;
    uint16_t pin = 0;
    uint16_t code = fresh ? host::EngBlockNew(file_->cacheId, block, &pin, &data, 1)
                          : host::EngBlockGet(file_->cacheId, block, &pin, &data, 1);
    if (code != orm::kOk) return code;
    file_->cacheBlock = pin;
    pin_ = pin;
    data_ = static_cast<char*>(data);
    return orm::kOk;
  }
  // Unpins, marking the block modified (and the file dirty) when asked.
  uint16_t Release(bool modified = false) {
    if (data_ == nullptr) return orm::kOk;
    data_ = nullptr;
    const uint16_t pin = pin_;
    if (file_->cacheBlock == pin) file_->cacheBlock = 0;
    if (!modified) return host::EngBlockRelease(pin);
    file_->dirty = 1;
    file_->recordsEndKnown = 0;
    return host::EngBlockReleaseModified(pin, 0, 1);
  }
  char* data() const { return data_; }

 private:
  orm::TextFile* file_;
  char* data_ = nullptr;
  uint16_t pin_ = 0;
};

inline uint32_t BlockOf(uint32_t offset) {
  return offset / orm::kBlockSize + 1;
}
inline uint32_t InBlock(uint32_t offset) {
  return offset % orm::kBlockSize;
}

}  // namespace table
