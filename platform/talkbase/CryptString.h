// A holder for secrets (passwords): the text lives behind an implementation object so that it is
// not copied around as a plain string, and its memory is wiped when it goes away.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace talk_base {

class CryptStringImpl
{
public:
    virtual ~CryptStringImpl() = default;
    virtual size_t GetLength() const = 0;
    // Copies the text into dest (at least GetLength() bytes, one more when nullterminate).
    virtual void CopyTo(char* dest, bool nullterminate) const = 0;
    // The text with every byte outside [A-Za-z0-9-_.~] written as %XX.
    virtual std::string UrlEncode() const = 0;
    virtual CryptStringImpl* Copy() const = 0;
    // Appends the raw bytes.
    virtual void CopyRawTo(std::vector<unsigned char>* dest) const = 0;
};

class EmptyCryptStringImpl : public CryptStringImpl
{
public:
    size_t GetLength() const override { return 0; }
    void CopyTo(char* dest, bool nullterminate) const override
    {
        if (nullterminate)
            *dest = '\0';
    }
    std::string UrlEncode() const override { return std::string(); }
    CryptStringImpl* Copy() const override { return new EmptyCryptStringImpl; }
    void CopyRawTo(std::vector<unsigned char>*) const override {}
};

// Holds the text as it is (no protection beyond wiping on destruction).
class InsecureCryptStringImpl : public CryptStringImpl
{
public:
    InsecureCryptStringImpl() = default;
    explicit InsecureCryptStringImpl(const std::string& text) : m_text(text) {}
    ~InsecureCryptStringImpl() override;
    std::string& password() { return m_text; }
    const std::string& password() const { return m_text; }

    size_t GetLength() const override { return m_text.size(); }
    void CopyTo(char* dest, bool nullterminate) const override;
    std::string UrlEncode() const override;
    CryptStringImpl* Copy() const override { return new InsecureCryptStringImpl(m_text); }
    void CopyRawTo(std::vector<unsigned char>* dest) const override
    {
        dest->insert(dest->end(), m_text.begin(), m_text.end());
    }

private:
    std::string m_text;
};

class CryptString
{
public:
    CryptString() : m_impl(new EmptyCryptStringImpl) {}
    explicit CryptString(const CryptStringImpl& impl) : m_impl(impl.Copy()) {}
    CryptString(const CryptString& other) : m_impl(other.m_impl->Copy()) {}
    CryptString& operator=(const CryptString& other)
    {
        if (this != &other)
            m_impl.reset(other.m_impl->Copy());
        return *this;
    }

    size_t GetLength() const { return m_impl->GetLength(); }
    void CopyTo(char* dest, bool nullterminate) const { m_impl->CopyTo(dest, nullterminate); }
    std::string UrlEncode() const { return m_impl->UrlEncode(); }
    void CopyRawTo(std::vector<unsigned char>* dest) const { m_impl->CopyRawTo(dest); }
    // Replaces the implementation with a new empty one.
    void Clear() { m_impl.reset(new EmptyCryptStringImpl); }

private:
    std::unique_ptr<CryptStringImpl> m_impl;
};

}  // namespace talk_base
