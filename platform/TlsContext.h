#pragma once
// The server's TLS configuration: one certificate chain and its key, TLS 1.2 and 1.3 only,
// the system's default ciphers, no compression and no renegotiation. Shared, read-only, by
// every connection that secures itself.

#include <memory>
#include <string>

struct ssl_ctx_st;

class CTlsContext {
public:
    // Loads both PEM files. On failure returns null and sets `error` to a sentence naming the file.
    static std::shared_ptr<const CTlsContext> Load(const std::string& certificatePath, const std::string& keyPath,
                                                   std::string& error);
    ~CTlsContext();
    CTlsContext(const CTlsContext&) = delete;
    CTlsContext& operator=(const CTlsContext&) = delete;

    ssl_ctx_st* Native() const { return m_ctx; }

private:
    explicit CTlsContext(ssl_ctx_st* ctx) : m_ctx(ctx) {}
    ssl_ctx_st* m_ctx;
};
