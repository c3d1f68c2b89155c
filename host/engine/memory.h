// The engine's counted allocator: every block the engine hands out, and every
// block it allocates for itself on a driver's behalf (file table entries,
// caches and their blocks, prepared filters, kept-file entries, cursor
// resources), comes from here, zero-filled and counted, so that a leak shows
// in EngHostLiveBlocks and a fault sweep (EngHostFailAlloc) reaches every
// allocation. Process-lifetime host objects (client blocks, databases) do not
// use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

// Zero-filled bytes, or null when memory is short or a failure was injected.
// Zero bytes give a valid block of their own.
void* Alloc(uint64_t bytes);
// Frees a block from Alloc; null does nothing.
void Free(void* block);

// An owned, zero-filled array of trivially copyable elements from Alloc.
template <typename T>
class CountedArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  CountedArray() = default;
  CountedArray(const CountedArray&) = delete;
  CountedArray& operator=(const CountedArray&) = delete;
  CountedArray(CountedArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  CountedArray& operator=(CountedArray&& other) noexcept {
    if (this != &other) {
      Free(data_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~CountedArray() { Free(data_); }

  // False (and the array left empty) when the allocation fails.
  bool Allocate(size_t count) {
    Free(data_);
    data_ = static_cast<T*>(Alloc(static_cast<uint64_t>(count) * sizeof(T)));
    size_ = data_ != nullptr ? count : 0;
    return data_ != nullptr;
  }

  T* data() const { return data_; }
  size_t size() const { return size_; }
  T& operator[](size_t i) const { return data_[i]; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  T* data_ = nullptr;
  size_t size_ = 0;
};

// An object of type T placed in a counted block; null on failure. T's
// constructor must not throw.
template <typename T, typename... Args>
T* New(Args&&... args) {
  static_assert(std::is_nothrow_constructible_v<T, Args...>);
  void* block = Alloc(sizeof(T));
  return block != nullptr ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

template <typename T>
void Delete(T* object) {
  if (object == nullptr) return;
  object->~T();
  Free(object);
}

}  // namespace engine
