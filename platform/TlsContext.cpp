#include "platform/TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>

namespace {

std::string LastOpenSslError()
{
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0)
        return {};
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

bool Readable(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

struct CtxFree {
    void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};

}  // namespace

std::shared_ptr<const CTlsContext> CTlsContext::Load(const std::string& certificatePath, const std::string& keyPath,
                                                     std::string& error)
{
    if (!Readable(certificatePath)) {
        error = "The TLS certificate file \"" + certificatePath + "\" cannot be read.";
        return nullptr;
    }
    if (!Readable(keyPath)) {
        error = "The TLS key file \"" + keyPath + "\" cannot be read.";
        return nullptr;
    }
    ERR_clear_error();
    std::unique_ptr<SSL_CTX, CtxFree> ctx(SSL_CTX_new(TLS_server_method()));
    if (!ctx) {
        error = "TLS cannot be set up: " + LastOpenSslError();
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
    // Renegotiation and compression are the known attacks' doors; an upload that ends without
    // close_notify still ends, as it does on a plain connection.
    SSL_CTX_set_options(ctx.get(), SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE |
                                       SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_ENABLE_KTLS);
    // Every data connection makes a key exchange, in the first group of the client's key shares
    // that the server takes: only groups with fast arithmetic are taken (a system list may put
    // P-384 first, whose generic arithmetic costs about a millisecond a connection); a client that
    // offered another is asked again. Where none of them is available, the system's list stands.
    if (SSL_CTX_set1_groups_list(ctx.get(), "X25519:P-256:X448") != 1)
        ERR_clear_error();
    // Sends report what left as soon as one record did; a retried send may come from a moved buffer.
    SSL_CTX_set_mode(ctx.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_CTX_set_session_cache_mode(ctx.get(), SSL_SESS_CACHE_SERVER);
    if (SSL_CTX_use_certificate_chain_file(ctx.get(), certificatePath.c_str()) != 1) {
        error = "The TLS certificate file \"" + certificatePath + "\" holds no usable PEM certificate (" +
                LastOpenSslError() + ").";
        return nullptr;
    }
    if (SSL_CTX_use_PrivateKey_file(ctx.get(), keyPath.c_str(), SSL_FILETYPE_PEM) != 1) {
        // A key that loads but belongs to another certificate is refused while it loads.
        if (ERR_GET_REASON(ERR_peek_last_error()) == X509_R_KEY_VALUES_MISMATCH) {
            ERR_clear_error();
            error =
                "The TLS key file \"" + keyPath + "\" does not match the certificate in \"" + certificatePath + "\".";
            return nullptr;
        }
        error = "The TLS key file \"" + keyPath + "\" holds no usable PEM private key (" + LastOpenSslError() + ").";
        return nullptr;
    }
    if (SSL_CTX_check_private_key(ctx.get()) != 1) {
        ERR_clear_error();
        error = "The TLS key file \"" + keyPath + "\" does not match the certificate in \"" + certificatePath + "\".";
        return nullptr;
    }
    return std::shared_ptr<const CTlsContext>(new CTlsContext(ctx.release()));
}

CTlsContext::~CTlsContext()
{
    SSL_CTX_free(m_ctx);
}
