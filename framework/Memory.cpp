// The framework's allocation functions. The standard library's nothrow new is
// built on the throwing one and would bring the whole exception machinery into
// programs that never throw; these go straight to the C runtime heap, which is
// also what the standard library's own new and delete use, so the two can mix.
#include <cstdlib>
#include <new>

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size ? size : 1);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
