// A pin of one block of a text file's cache, released when it goes out of
// scope. A text file has one pin at a time; its handle is kept in the file.
//
// A block released unmodified stays pinned, kept in the text file, until a
// pin of another block is needed or the file closes: the next line of the
// same block is then read without asking the engine again. The block's
// bytes are the cache's own either way, so nothing else can tell.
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
    if (data_ != nullptr && block_ == block) return orm::kOk;
    Drop();
    if (file_->keptData != nullptr && file_->keptBlock == block) {
      // The kept pin becomes this one.
      data_ = file_->keptData;
      pin_ = file_->cacheBlock;
      block_ = block;
      file_->keptData = nullptr;
      return orm::kOk;
    }
    textfile::ReleaseKeptBlock(file_);
    void* data = nullptr;
    uint16_t pin = 0;
    uint16_t code = fresh ? host::EngBlockNew(file_->cacheId, block, &pin, &data, 1)
                          : host::EngBlockGet(file_->cacheId, block, &pin, &data, 1);
    if (code != orm::kOk) return code;
    file_->cacheBlock = pin;
    pin_ = pin;
    block_ = block;
    data_ = static_cast<char*>(data);
    return orm::kOk;
  }
  // Unpins, marking the block modified (and the file dirty) when asked; an
  // unmodified block stays pinned in the file for the next read.
  uint16_t Release(bool modified = false) {
    if (data_ == nullptr) return orm::kOk;
    if (!modified) {
      if (file_->keptData != nullptr && file_->cacheBlock != pin_) textfile::ReleaseKeptBlock(file_);
      file_->keptData = data_;
      file_->keptBlock = block_;
      file_->cacheBlock = pin_;
      data_ = nullptr;
      return orm::kOk;
    }
    data_ = nullptr;
    const uint16_t pin = pin_;
    if (file_->cacheBlock == pin) file_->cacheBlock = 0;
    file_->dirty = 1;
    file_->recordsEndKnown = 0;
    ++file_->changeCount;
    return host::EngBlockReleaseModified(pin, 0, 1);
  }
  char* data() const { return data_; }

 private:
  // Ends this pin without keeping it.
  void Drop() {
    if (data_ == nullptr) return;
    data_ = nullptr;
    if (file_->cacheBlock == pin_) file_->cacheBlock = 0;
    host::EngBlockRelease(pin_);
  }

  orm::TextFile* file_;
  char* data_ = nullptr;
  uint32_t block_ = 0;
  uint16_t pin_ = 0;
};

inline uint32_t BlockOf(uint32_t offset) {
  return offset / orm::kBlockSize + 1;
}
inline uint32_t InBlock(uint32_t offset) {
  return offset % orm::kBlockSize;
}

// Pins block `block` and leaves it pinned in the file as a released pin
// is; its bytes, or null with the engine's result in `code`.
const char* PinAndKeep(orm::TextFile* file, uint32_t block, uint16_t* code);
// The bytes of block `block`, left pinned in the file: the block kept
// pinned is taken as it is, without a call to the engine.
inline const char* KeptBlock(orm::TextFile* file, uint32_t block, uint16_t* code) {
  if (file->keptData != nullptr && file->keptBlock == block) return file->keptData;
  return PinAndKeep(file, block, code);
}

}  // namespace table
