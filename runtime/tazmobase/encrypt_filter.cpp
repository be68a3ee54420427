#include "runtime/tazmobase/encrypt_filter.h"

namespace {
std::atomic<unsigned char> g_mask{encrypt_filter::kDefaultMask};
}

unsigned char encrypt_filter::set_mask(unsigned char mask)
{
    return g_mask.exchange(mask);
}

unsigned char encrypt_filter::get_mask()
{
    return g_mask.load();
}
