// Memory of the element tree's nodes. A stanza is built node by node and freed node by node, many
// times a second: each thread keeps a few freed blocks of each node size for the next ones, so
// that the heap is not asked each time. At most kKeptPerSize blocks per size stay with a thread;
// they go back to the heap when it ends. Sanitizer builds always use the heap, so that their
// checks see every node.
#pragma once

#include <cstddef>

namespace buzz {

class XmlNodeCache
{
public:
    static constexpr size_t kKeptPerSize = 64;
    static void* Allocate(size_t size);
    static void Free(void* block, size_t size);
};

}  // namespace buzz
