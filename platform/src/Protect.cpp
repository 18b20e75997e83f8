/*
 * Seals and opens small blobs with AES-256-GCM under a per-user 32-byte key kept in the platform
 * store folder. A sealed blob is the magic prefix, a random 12-byte nonce, the ciphertext (as long
 * as the plaintext) and a 16-byte tag. The magic is also fed in as additional authenticated data,
 * so changing it makes the tag check fail. ProtectData creates the key when none exists, while
 * UnprotectData only reads it. Key bytes live in a KeyGuard and are wiped when it goes out of
 * scope.
 */
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <mutex>

#include "platform/UniqueFd.h"
#include "CrashSafety.h"
#include "Store.h"
#include "platform/Platform.h"

namespace platform {
namespace {

// Starts every sealed blob and is authenticated along with the ciphertext.
constexpr std::string_view kMagic = "PGXDP1";
constexpr std::size_t kKeyLen = 32, kNonceLen = 12, kTagLen = 16;

using Key = std::array<unsigned char, kKeyLen>;

// Wipes the key on every exit path, early returns included.
struct KeyGuard {
    Key key{};
    ~KeyGuard() { OPENSSL_cleanse(key.data(), key.size()); }
};

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

std::mutex gKeyMutex;

// Accepts only a file of exactly 32 bytes and leaves key untouched otherwise; the read buffer is
// wiped either way.
bool ReadKey(const std::filesystem::path& p, Key& key) {
    std::string bytes;
    if (!ReadFileBytes(p, bytes)) return false;
    bool ok = bytes.size() == kKeyLen;
    if (ok) std::copy(bytes.begin(), bytes.end(), key.begin());
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return ok;
}

// The user's key, made on first use. A new key is written aside and linked into place, so two
// processes making one at the same moment end up sharing the first.
bool LoadOrCreateKey(bool create, Key& key) {
    // The mutex serializes callers in this process; across processes the link below settles who
    // made the key.
    std::lock_guard<std::mutex> lock(gKeyMutex);
    auto folder = detail::PlatformStoreFolder();
    if (!folder) return false;
    std::filesystem::path p = *folder / "user.key";
    std::error_code ec;
    // An existing key always wins, and a damaged one makes ReadKey fail rather than being
    // replaced.
    if (std::filesystem::exists(p, ec)) return ReadKey(p, key);
    if (!create) return false;
    KeyGuard fresh;
    if (!RandomBytes(fresh.key.data(), fresh.key.size())) return false;
    // mkostemp replaces the XXXXXX in tmpl with a unique ending and creates the file.
    std::string tmpl = (*folder / ".user.key.XXXXXX").string();
    UniqueFd fd(::mkostemp(tmpl.data(), O_CLOEXEC));
    // Locked while in use, so the start-up sweep of interrupted writes leaves it alone.
    if (!fd.Valid() || !LockHeldFile(fd.Get(), tmpl, true)) return false;
    // The mode is narrowed to 0600 before any key byte is written, and fsync runs before the file
    // is linked into place.
    const bool ok = ::fchmod(fd.Get(), 0600) == 0 &&
                    WriteAll(fd.Get(), std::string_view(reinterpret_cast<const char*>(fresh.key.data()), kKeyLen)) &&
                    ::fsync(fd.Get()) == 0;
    // The result is not checked because the ReadKey of p below decides which key is used.
    if (ok) ::link(tmpl.c_str(), p.c_str());  // fails harmlessly when another made it first
    ::unlink(tmpl.c_str());
    fd.Close();
    // Reading back from p, not using fresh.key, makes a process that lost the race use the
    // winner's key.
    return ok && ReadKey(p, key);
}

}  // namespace

// Example: a 5-byte plaintext seals to 6 + 12 + 5 + 16 = 39 bytes, and sealed is set only on
// success.
bool ProtectData(std::string_view plain, std::string& sealed) {
    KeyGuard k;
    if (!LoadOrCreateKey(true, k.key)) return false;
    unsigned char nonce[kNonceLen];
    if (!RandomBytes(nonce, sizeof nonce)) return false;
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return false;
    std::string out(kMagic);
    out.append(reinterpret_cast<const char*>(nonce), kNonceLen);
    std::size_t cipherAt = out.size();
    // GCM output is exactly as long as its input, so the buffer is sized once and the tag follows
    // the ciphertext.
    out.resize(cipherAt + plain.size() + kTagLen);
    auto* cipher = reinterpret_cast<unsigned char*>(out.data() + cipherAt);
    int len = 0, fin = 0;
    // The cipher is chosen first, then the nonce length is set, and only then are key and nonce
    // given; the update with a null output feeds the magic as authenticated data.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k.key.data(), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kMagic.data()),
                          static_cast<int>(kMagic.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipher + len, &fin) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLen, cipher + plain.size()) != 1) {
        return false;
    }
    sealed = std::move(out);
    return true;
}

bool UnprotectData(std::string_view sealed, std::string& plain) {
    // The smallest accepted blob is 34 bytes, which holds an empty plaintext.
    if (sealed.size() < kMagic.size() + kNonceLen + kTagLen || sealed.substr(0, kMagic.size()) != kMagic) return false;
    KeyGuard k;
    // create is false: without an existing key file nothing can be opened.
    if (!LoadOrCreateKey(false, k.key)) return false;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data() + kMagic.size());
    std::string_view body = sealed.substr(kMagic.size() + kNonceLen);
    // Cannot underflow, since the length check above guarantees at least the tag's bytes after the
    // nonce.
    std::size_t cipherLen = body.size() - kTagLen;
    const auto* cipher = reinterpret_cast<const unsigned char*>(body.data());
    unsigned char tag[kTagLen];
    std::copy(body.end() - kTagLen, body.end(), tag);
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return false;
    std::string out(cipherLen, '\0');
    int len = 0, fin = 0;
    // The tag has to be set before DecryptFinal, which verifies it; a wrong key or any changed
    // byte, the magic included, makes it fail.
    bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, k.key.data(), nonce) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kMagic.data()),
                                static_cast<int>(kMagic.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, cipher,
                                static_cast<int>(cipherLen)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLen, tag) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &fin) == 1;
    if (!ok) {
        // Partly decrypted bytes are wiped before returning failure, and plain is left untouched.
        OPENSSL_cleanse(out.data(), out.size());
        return false;
    }
    plain = std::move(out);
    return true;
}

}  // namespace platform
