// A program with one planted fault, named by its argument, for checking that the sanitizer build
// and the options the tests run with report it and stop. "none" plants nothing. After a fault that
// did not stop it, the program says so and exits with 0.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {
// Written through, so that the optimiser keeps every planted fault as written.
void* volatile escape;

[[gnu::noinline]] void Leak()
{
    escape = std::malloc(64);
    escape = nullptr;
}

// Through memset, which the address sanitizer checks and the undefined-behaviour one does not.
[[gnu::noinline]] void HeapOverflow()
{
    escape = std::malloc(8);
    const volatile std::size_t oneTooMany = 9;
    std::memset(escape, 0, oneTooMany);
    std::free(escape);
}

[[gnu::noinline]] void UseAfterFree()
{
    escape = std::malloc(8);
    std::free(escape);
    static_cast<volatile char*>(escape)[0] = 1;
}

[[gnu::noinline]] void SignedOverflow()
{
    const volatile int largest = std::numeric_limits<int>::max();
    const int beyond = largest + 1;
    std::printf("%d\n", beyond);
}

// Inside the vector's capacity, so that only the container's own bounds check can see it.
[[gnu::noinline]] void IndexPastTheEnd()
{
    std::vector<int> numbers(4);
    numbers.reserve(16);
    const volatile std::size_t past = 4;
    numbers[past] = 1;
    escape = numbers.data();
}
}

int main(int argc, char** argv)
{
    const std::string_view fault = argc > 1 ? argv[1] : "";
    if (fault == "leak")
        Leak();
    else if (fault == "heap-overflow")
        HeapOverflow();
    else if (fault == "use-after-free")
        UseAfterFree();
    else if (fault == "signed-overflow")
        SignedOverflow();
    else if (fault == "index-past-end")
        IndexPastTheEnd();
    else if (fault != "none")
        return 2;
    // A leak is only looked for at exit; every other fault must stop the program where it happens.
    if (fault != "none" && fault != "leak")
        std::puts("went on after the fault");
    return 0;
}
