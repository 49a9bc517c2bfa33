// allocate-too-much FUNCTION BYTES: asks FUNCTION of the C or C++ library for BYTES, linked with the
// XMP reader's allocation functions. Exits with 0 when the request came back empty (the reader would
// read on without the memory), and 1 when it was had.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string function = argv[1];
    const size_t bytes = std::strtoull(argv[2], nullptr, 10);
    void* block = nullptr;
    if (function == "malloc")
        block = std::malloc(bytes);
    else if (function == "calloc")
        block = std::calloc(bytes / 64, 64);
    else if (function == "realloc")
        block = std::realloc(std::malloc(16), bytes);
    else if (function == "reallocarray")
        block = reallocarray(nullptr, bytes / 64, 64);
    else if (function == "reallocarray past size_t")
        block = reallocarray(nullptr, bytes, bytes);
    else if (function == "aligned_alloc")
        block = aligned_alloc(64, bytes);
    else if (function == "posix_memalign")
        (void)!posix_memalign(&block, 64, bytes);
    else if (function == "memalign")
        block = memalign(64, bytes);
    else if (function == "valloc")
        block = valloc(bytes);
    else if (function == "pvalloc")
        block = pvalloc(bytes);
    else if (function == "new")
        block = ::operator new(bytes, std::nothrow);
    else if (function == "aligned new")
        block = ::operator new(bytes, std::align_val_t(64), std::nothrow);
    else
        return 2;
    std::printf("%s\n", block ? "had" : "empty");
    return block ? 1 : 0;
}
