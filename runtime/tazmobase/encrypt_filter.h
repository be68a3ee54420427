// encrypt_filter: the byte mask of settings files, usable in both input and output chains of
// Boost iostreams. Every byte is XORed with a one-byte mask.
//
// This is NOT encryption: it only keeps the text from being read at a glance, and anyone can undo
// it. Settings files must not hold secrets. The mask is a process-wide setting (default 0x5A);
// every reader and writer of a file must use the same value.
#pragma once

#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/operations.hpp>

#include <atomic>
#include <ios>

class encrypt_filter
{
public:
    typedef char char_type;
    struct category : boost::iostreams::dual_use,
                      boost::iostreams::filter_tag,
                      boost::iostreams::multichar_tag,
                      boost::iostreams::closable_tag
    {
    };

    enum : unsigned char { kDefaultMask = 0x5A };

    // The mask used by filters made from now on; returns the previous one.
    static unsigned char set_mask(unsigned char mask);
    static unsigned char get_mask();

    encrypt_filter() : m_mask(get_mask()) {}

    template <typename Source>
    std::streamsize read(Source& src, char* s, std::streamsize n)
    {
        std::streamsize got = boost::iostreams::read(src, s, n);
        for (std::streamsize i = 0; i < got; ++i)
            s[i] = static_cast<char>(s[i] ^ m_mask);
        return got;
    }

    template <typename Sink>
    std::streamsize write(Sink& snk, const char* s, std::streamsize n)
    {
        char chunk[1024];
        std::streamsize done = 0;
        while (done < n) {
            std::streamsize len = n - done < std::streamsize(sizeof chunk) ? n - done : sizeof chunk;
            for (std::streamsize i = 0; i < len; ++i)
                chunk[i] = static_cast<char>(s[done + i] ^ m_mask);
            std::streamsize put = boost::iostreams::write(snk, chunk, len);
            if (put <= 0)
                break;
            done += put;
        }
        return done;
    }

    template <typename Device>
    void close(Device&, std::ios_base::openmode)
    {
    }

private:
    unsigned char m_mask;
};
