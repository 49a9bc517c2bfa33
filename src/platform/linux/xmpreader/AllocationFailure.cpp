// Memory the XMP toolkit cannot have ends the reader at once, with kExitMemory. The toolkit and its
// XML parser take many a failed allocation for a packet they could not parse, and go on as if the
// document had none: so every allocation function of the C library that this process, the toolkit
// included, can call comes through here. A request too large to be expressed (an overflow of count
// times size) is memory that cannot be had too. Only a malformed alignment is left to its error.
// Linked into the reader alone: it replaces the C library's allocation functions for the whole
// process.
#include "ReaderProtocol.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>

#include <unistd.h>

extern "C" {
void* __libc_malloc(size_t size) noexcept;
void* __libc_calloc(size_t count, size_t size) noexcept;
void* __libc_realloc(void* block, size_t size) noexcept;
void* __libc_memalign(size_t alignment, size_t size) noexcept;
void* __libc_valloc(size_t size) noexcept;
void* __libc_pvalloc(size_t size) noexcept;
}

namespace {

[[noreturn]] void noMemory()
{
    _exit(xmpreader::kExitMemory);
}

void* had(void* block, bool wanted)
{
    if (!block && wanted)
        noMemory();
    return block;
}

bool isPowerOfTwo(size_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

// The operator new of the C++ library asks malloc, and its aligned form aligned_alloc: both end the
// process already. The handler covers an allocator that asks the handler first.
const bool handlerSet = [] {
    std::set_new_handler(noMemory);
    return true;
}();

} // namespace

extern "C" {

void* malloc(size_t size) noexcept
{
    return had(__libc_malloc(size), size != 0);
}

void* calloc(size_t count, size_t size) noexcept
{
    return had(__libc_calloc(count, size), count != 0 && size != 0);
}

void* realloc(void* block, size_t size) noexcept
{
    return had(__libc_realloc(block, size), size != 0);
}

void* reallocarray(void* block, size_t count, size_t size) noexcept
{
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes))
        noMemory();
    return realloc(block, bytes);
}

void* memalign(size_t alignment, size_t size) noexcept
{
    return had(__libc_memalign(alignment, size), size != 0);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    if (!isPowerOfTwo(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    return memalign(alignment, size);
}

int posix_memalign(void** block, size_t alignment, size_t size) noexcept
{
    if (!isPowerOfTwo(alignment) || alignment % sizeof(void*) != 0)
        return EINVAL;
    *block = memalign(alignment, size);
    return 0;
}

void* valloc(size_t size) noexcept
{
    return had(__libc_valloc(size), size != 0);
}

void* pvalloc(size_t size) noexcept
{
    return had(__libc_pvalloc(size), true);
}
}
