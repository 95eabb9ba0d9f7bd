// The Windows stub's own stand-ins for the parts of the C++ runtime that the
// product code reaches but never uses as designed.
//
// Product code is built without exceptions, yet the standard containers still
// call std::__throw_* and operator new still throws std::bad_alloc. Linking the
// library's versions drags in the whole exception machinery, the unwinder, the
// demangler of the verbose terminate handler, printf and the thread library:
// about three quarters of the stub. Here every such path ends the process, as
// an uncaught exception would, and none of that code is linked.
//
// Linked into the Windows stub only: tests and tools keep the real runtime.

#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void OutOfMemory() {
  std::abort();
}

void* Allocate(std::size_t size) {
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) OutOfMemory();
  return p;
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace std {

void __throw_bad_alloc() {
  OutOfMemory();
}
void __throw_bad_array_new_length() {
  OutOfMemory();
}
void __throw_length_error(const char*) {
  abort();
}
void __throw_logic_error(const char*) {
  abort();
}
void __throw_out_of_range(const char*) {
  abort();
}
void __throw_out_of_range_fmt(const char*, ...) {
  abort();
}
void __throw_invalid_argument(const char*) {
  abort();
}
void __throw_bad_function_call() {
  abort();
}

}  // namespace std
