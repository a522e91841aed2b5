#pragma once
// Takes the heap that freed objects of a given size left and fills it with a pattern, as the running
// game's later allocations do. Memory freed in a test is otherwise left as it was, so a pointer still
// held into a freed object reads what happened to stay there and the fault shows only much later.

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace app::test {

class FreedMemory {
 public:
  // Blocks of `bytes` until `total` bytes are taken: more than the heap holds free after a reload, so
  // every freed block of that size is among them.
  explicit FreedMemory(std::size_t bytes, std::size_t total = std::size_t{64} << 20) {
    blocks_.reserve(total / bytes + 1);
    for (std::size_t taken = 0; taken < total; taken += bytes) {
      void* block = ::operator new(bytes);
      std::memset(block, 0xA5, bytes);
      blocks_.push_back(block);
    }
  }
  ~FreedMemory() {
    for (void* block : blocks_) ::operator delete(block);
  }
  FreedMemory(const FreedMemory&) = delete;
  FreedMemory& operator=(const FreedMemory&) = delete;

 private:
  std::vector<void*> blocks_;
};

}  // namespace app::test
