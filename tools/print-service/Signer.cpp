/*
 * Holds one OpenSSL private key and makes companion text from it. The SHA-1 of the file bytes, as
 * 40 hex digits, is signed with PKCS#1 v1.5 padding and no digest set, and the signature is
 * returned as hex. Until Load() succeeds, every signing call returns empty text.
 */
#include "Signer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include <cstdio>
#include <vector>

#include "platform/Hex.h"

namespace printservice {

std::string ToHex(std::string_view bytes) { return platform::HexEncode(bytes); }

std::string DigestText(std::string_view bytes) {
    unsigned char md[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), md);
    return ToHex(std::string_view(reinterpret_cast<const char*>(md), sizeof md));
}

struct Signer::Impl {
    EVP_PKEY* key = nullptr;
    ~Impl() { EVP_PKEY_free(key); }
};

Signer::Signer() : fImpl(std::make_unique<Impl>()) {}
Signer::~Signer() = default;

// The old key stays in place when the file cannot be opened or parsed.
bool Signer::Load(const std::string& pemPath) {
    FILE* f = std::fopen(pemPath.c_str(), "rb");
    if (!f) return false;
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    if (!key) return false;
    EVP_PKEY_free(fImpl->key);
    fImpl->key = key;
    return true;
}

bool Signer::IsLoaded() const { return fImpl->key != nullptr; }

std::string Signer::SignMessageHex(std::string_view message) const {
    if (!fImpl->key) return {};
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new(fImpl->key, nullptr), &EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0) {
        return {};
    }
    const auto* in = reinterpret_cast<const unsigned char*>(message.data());
    size_t len = 0;
    // The first call, with a null buffer, only reports the largest possible size; the second call
    // writes the signature and sets len to its real length.
    if (EVP_PKEY_sign(ctx.get(), nullptr, &len, in, message.size()) <= 0) return {};
    std::vector<unsigned char> sig(len);
    if (EVP_PKEY_sign(ctx.get(), sig.data(), &len, in, message.size()) <= 0) return {};
    return ToHex(std::string_view(reinterpret_cast<const char*>(sig.data()), len));
}

std::string Signer::CompanionFor(std::string_view fileBytes) const {
    return SignMessageHex(DigestText(fileBytes));
}

}  // namespace printservice
