// The program's allocation functions. Texts, lists and every object of the program are allocated
// here, so that memory that cannot be had ends in the fatal error "分配 %d 字节内存失败!" with the
// requested byte count, instead of an exception that nothing catches.
//
// They forward to malloc and free, so AddressSanitizer, which intercepts those, still finds heap
// overflows, uses after free, double frees and leaks in a sanitizer build; only its checks that
// new pairs with delete (and new[] with delete[]) are lost while this file is linked. Under
// AddressSanitizer a failing malloc aborts by itself unless ASAN_OPTIONS has
// allocator_may_return_null=1. The nothrow forms keep their meaning and return null.

#include "platform/window/FatalError.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {
[[noreturn]] void OutOfMemory(std::size_t size)
{
    // The fatal-error box needs memory of its own; should that fail as well, the process ends
    // without it rather than recursing.
    static std::atomic_flag reporting = ATOMIC_FLAG_INIT;
    if (reporting.test_and_set()) {
        std::fputs("分配内存失败!\n", stderr);
        std::_Exit(-1);
    }
    FatalError("分配 " + std::to_string(size) + " 字节内存失败!", 0);
}

void* Allocate(std::size_t size)
{
    const std::size_t request = size == 0 ? 1 : size;
    for (;;) {
        if (void* memory = std::malloc(request))
            return memory;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            OutOfMemory(size);
        handler();
    }
}

// aligned_alloc wants a multiple of the alignment; a size too large to round up cannot be had.
void* TryAlignedAlloc(std::size_t size, std::align_val_t alignment) noexcept
{
    const auto align = static_cast<std::size_t>(alignment);
    if (size > SIZE_MAX - align)
        return nullptr;
    return std::aligned_alloc(align, size == 0 ? align : (size + align - 1) / align * align);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    for (;;) {
        if (void* memory = TryAlignedAlloc(size, alignment))
            return memory;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            OutOfMemory(size);
        handler();
    }
}
}

void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return TryAlignedAlloc(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& nothrow) noexcept
{
    return operator new(size, alignment, nothrow);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
