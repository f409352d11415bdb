// read_bench: reading and converting pictures in the Windows build, under
// Wine, against the same floor as the native bench (no stb_image here). Not a
// test: it prints figures. Writes its pictures into the current directory.
#include "tools/bench/read_timing.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The C runtime's heap gives large blocks fresh pages from the system on
// every call and returns them on free, and it has no setting to keep them.
// For the reused heap, the link routes malloc, calloc and free through these
// wrappers, which keep freed large blocks and hand them back for the same
// size, as glibc does under the native bench's mallopt.
extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void __real_free(void* block);
void* __wrap_malloc(size_t size);
void* __wrap_calloc(size_t count, size_t size);
void __wrap_free(void* block);
}

namespace {

bool keepLargeBlocks = false;
const size_t largeBlock = 64 * 1024;

struct KeptBlock {
    void* address;
    size_t size;
    bool inUse;
};
KeptBlock keptBlocks[32];
size_t keptCount = 0;

}  // namespace

void* __wrap_malloc(size_t size)
{
    if (!keepLargeBlocks || size < largeBlock)
        return __real_malloc(size);
    for (size_t i = 0; i < keptCount; ++i)
        if (!keptBlocks[i].inUse && keptBlocks[i].size == size) {
            keptBlocks[i].inUse = true;
            return keptBlocks[i].address;
        }
    void* block = __real_malloc(size);
    if (block && keptCount < sizeof keptBlocks / sizeof keptBlocks[0])
        keptBlocks[keptCount++] = {block, size, true};
    return block;
}

void* __wrap_calloc(size_t count, size_t size)
{
    if (!keepLargeBlocks || size == 0 || count > SIZE_MAX / size || count * size < largeBlock)
        return __real_calloc(count, size);
    // A kept block holds old bytes: zero it, as a reusing heap must.
    void* block = __wrap_malloc(count * size);
    if (block)
        std::memset(block, 0, count * size);
    return block;
}

void __wrap_free(void* block)
{
    for (size_t i = 0; i < keptCount; ++i)
        if (keptBlocks[i].address == block && keptBlocks[i].inUse) {
            keptBlocks[i].inUse = false;
            return;
        }
    __real_free(block);
}

int main()
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("read_bench: %s Windows build\n", sizeof(void*) == 4 ? "i686 (32-bit)" : "x86_64 (64-bit)");
    benchReading(".", "heap as the C runtime gives it: large blocks are fresh pages from the system each time",
                 nullptr);
    keepLargeBlocks = true;
    benchReading(".", "freed large blocks kept and reused (wrapped malloc): the work of the code without page faults",
                 nullptr);
    return 0;
}
