#include "components/chatlink/engine/XmlNodeCache.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MIREL_XML_NODE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define MIREL_XML_NODE_HEAP 1
#endif
#endif

namespace buzz {

#ifdef MIREL_XML_NODE_HEAP

void* XmlNodeCache::Allocate(size_t size)
{
    return ::operator new(size);
}

void XmlNodeCache::Free(void* block, size_t)
{
    ::operator delete(block);
}

#else

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kSizes = 10;  // blocks of up to 160 bytes; larger ones use the heap

struct FreeBlock
{
    FreeBlock* next;
};

// Plain data, so that it is usable from the first to the last moment of the thread (other
// thread-local objects may free nodes while they are destroyed).
struct FreeLists
{
    FreeBlock* heads[kSizes];
    unsigned counts[kSizes];
    bool registered;
    bool ended;
};
thread_local FreeLists t_lists;

// Hands the kept blocks back to the heap when the thread ends; blocks freed after that go
// straight to the heap.
struct Drain
{
    bool armed = false;
    ~Drain()
    {
        for (size_t i = 0; i < kSizes; ++i) {
            while (FreeBlock* block = t_lists.heads[i]) {
                t_lists.heads[i] = block->next;
                ::operator delete(block);
            }
            t_lists.counts[i] = 0;
        }
        t_lists.ended = true;
    }
};
thread_local Drain t_drain;

size_t SizeClass(size_t size)
{
    return (size + kGrain - 1) / kGrain - 1;
}

}  // namespace

void* XmlNodeCache::Allocate(size_t size)
{
    const size_t sizeClass = SizeClass(size);
    if (sizeClass < kSizes) {
        FreeLists& lists = t_lists;
        if (FreeBlock* block = lists.heads[sizeClass]) {
            lists.heads[sizeClass] = block->next;
            --lists.counts[sizeClass];
            return block;
        }
        // Every block of a class has the class's full size, whoever frees it.
        return ::operator new((sizeClass + 1) * kGrain);
    }
    return ::operator new(size);
}

void XmlNodeCache::Free(void* block, size_t size)
{
    if (!block)
        return;
    const size_t sizeClass = SizeClass(size);
    FreeLists& lists = t_lists;
    if (sizeClass < kSizes && !lists.ended && lists.counts[sizeClass] < kKeptPerSize) {
        if (!lists.registered) {
            lists.registered = true;
            t_drain.armed = true;  // this thread's drain runs when it ends
        }
        FreeBlock* freed = static_cast<FreeBlock*>(block);
        freed->next = lists.heads[sizeClass];
        lists.heads[sizeClass] = freed;
        ++lists.counts[sizeClass];
        return;
    }
    ::operator delete(block);
}

#endif

}  // namespace buzz
