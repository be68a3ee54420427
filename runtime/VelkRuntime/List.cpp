// Doubly linked ring lists with one iteration state per list and an optional mutex. The iteration
// counts the nodes it has visited, so it ends after one round in either direction, and removing
// the node it stands on moves it to the following node.
#include <new>

#include "runtime/VelkRuntime/KD/kd.h"

struct KDListNode
{
    void* value = nullptr;
    KDList* list = nullptr;
    KDListNode* next = nullptr;
    KDListNode* prev = nullptr;
};

struct KDList
{
    KDListNode* head = nullptr;
    KDint size = 0;
    KDListNode* cursor = nullptr;
    KDint visited = 0;
    KDint forward = 1;
    KDThreadMutex* mutex = nullptr;
};

namespace {

bool Insert(KDList* list, void* value, bool atFront)
{
    auto* node = new (std::nothrow) KDListNode;
    if (!node)
        return false;
    node->value = value;
    node->list = list;
    if (!list->head) {
        node->next = node->prev = node;
        list->head = node;
    } else {
        KDListNode* head = list->head;
        node->next = head;
        node->prev = head->prev;
        head->prev->next = node;
        head->prev = node;
        if (atFront)
            list->head = node;
    }
    ++list->size;
    return true;
}

void Unlink(KDList* list, KDListNode* node)
{
    if (node->next == node) {
        list->head = nullptr;
    } else {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        if (list->head == node)
            list->head = node->next;
    }
    if (list->cursor == node)
        list->cursor = nullptr;
    --list->size;
    delete node;
}

void* Pop(KDList* list, bool atFront)
{
    if (!list || !list->head)
        return nullptr;
    KDListNode* node = atFront ? list->head : list->head->prev;
    void* value = node->value;
    Unlink(list, node);
    return value;
}

class Guard
{
public:
    explicit Guard(KDList* list) : m_list(list) { kdListLock(m_list); }
    ~Guard() { kdListUnlock(m_list); }

private:
    KDList* m_list;
};

}  // namespace

extern "C" {

KDList* kdListCreate(KDint withmutex)
{
    auto* list = new (std::nothrow) KDList;
    if (!list) {
        kdSetError(KD_ENOMEM);
        return nullptr;
    }
    if (withmutex) {
        list->mutex = kdThreadMutexCreate(nullptr);
        if (!list->mutex) {
            delete list;
            return nullptr;
        }
    }
    return list;
}

void kdListFree(KDList* list, void (*fn)(void*))
{
    if (!list)
        return;
    kdListLock(list);
    while (list->head) {
        void* value = Pop(list, true);
        if (fn)
            fn(value);
    }
    kdListUnlock(list);
    if (list->mutex)
        kdThreadMutexFree(list->mutex);
    delete list;
}

KDint kdListPushBack(KDList* list, void* value)
{
    return list && Insert(list, value, false) ? 1 : 0;
}

KDint kdListPushFront(KDList* list, void* value)
{
    return list && Insert(list, value, true) ? 1 : 0;
}

void* kdListPopFront(KDList* list)
{
    return Pop(list, true);
}

void* kdListPopBack(KDList* list)
{
    return Pop(list, false);
}

KDint kdListSize(KDList* list)
{
    return list ? list->size : 0;
}

KDListNode* kdListNodeFirst(KDList* list, KDint forward)
{
    if (!list)
        return nullptr;
    list->forward = forward ? 1 : 0;
    if (!list->head) {
        list->cursor = nullptr;
        list->visited = 0;
        return nullptr;
    }
    list->cursor = forward ? list->head : list->head->prev;
    list->visited = 1;
    return list->cursor;
}

KDListNode* kdListNodeNext(KDListNode* node)
{
    if (!node)
        return nullptr;
    KDList* list = node->list;
    if (list->visited >= list->size) {
        list->cursor = nullptr;
        return nullptr;
    }
    list->cursor = list->forward ? node->next : node->prev;
    ++list->visited;
    return list->cursor;
}

void* kdListNodeValue(KDListNode* node)
{
    return node ? node->value : nullptr;
}

KDListNode* kdListNodeRemove(KDListNode* node)
{
    if (!node)
        return nullptr;
    KDList* list = node->list;
    // The node that follows takes the removed node's place in the visit count.
    KDListNode* following = list->visited < list->size ? (list->forward ? node->next : node->prev) : nullptr;
    Unlink(list, node);
    list->cursor = following;
    if (!following)
        list->visited = list->size;
    return following;
}

KDint kdListLock(KDList* list)
{
    return list && list->mutex ? kdThreadMutexLock(list->mutex) : 0;
}

KDint kdListUnlock(KDList* list)
{
    return list && list->mutex ? kdThreadMutexUnlock(list->mutex) : 0;
}

KDThreadMutex* kdListMutex(KDList* list)
{
    return list ? list->mutex : nullptr;
}

KDint kdListMutexSize(KDList* list)
{
    Guard guard(list);
    return kdListSize(list);
}

KDint kdListMutexPushFront(KDList* list, void* value)
{
    Guard guard(list);
    return kdListPushFront(list, value);
}

KDint kdListMutexPushBack(KDList* list, void* value)
{
    Guard guard(list);
    return kdListPushBack(list, value);
}

void* kdListMutexPopFront(KDList* list)
{
    Guard guard(list);
    return kdListPopFront(list);
}

void* kdListMutexPopBack(KDList* list)
{
    Guard guard(list);
    return kdListPopBack(list);
}

}  // extern "C"
