// The byte array every layer passes around.
//
// Growing it leaves the new bytes as they are instead of zeroing them: the
// decoder sizes its output once and writes every byte it keeps, and reads
// and copies fill what they grow, so a zeroing pass would only cost a write
// of every byte (measured: a few per cent of a whole unpacking). Code that
// wants zeros says so, as in resize(n, 0) or Bytes(n, 0).

#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace veziv {

template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  DefaultInitAllocator() = default;
  template <class U>
  DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

  // Default-initialising a byte leaves it alone; anything given a value is
  // constructed as usual.
  template <class U>
  void construct(U* p) noexcept(noexcept(::new (static_cast<void*>(p)) U)) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using Bytes = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

}  // namespace veziv
