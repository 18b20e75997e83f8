/*
 * Keeps secrets either in the desktop Secret Service through libsecret or, failing that, as
 * ProtectData-sealed blobs in the registry store. libsecret is loaded with dlopen at run time, so
 * the program also runs where it is absent. The backend is chosen on first use by a probe look-up
 * and then stays fixed, unless the testing setter changes it. Every public call holds gMutex,
 * which also guards the lazily loaded function table and the choice. Read, write and delete each
 * branch on that choice.
 */
#include "platform/SecretStore.h"

#include <dlfcn.h>
#include <openssl/crypto.h>

#include <cstdarg>
#include <mutex>

#include "platform/Platform.h"

namespace platform {
namespace {

// --- libsecret, loaded at run time --------------------------------------------------------
// The few declarations of libsecret and GLib that the store needs, in their C ABI.
struct GErrorABI {
    // Mirrors GLib's GError; here the code only tests the pointer for null and frees it.
    unsigned int domain;
    int code;
    char* message;
};
// Both are zero: no schema flags, and the string attribute type.
enum { kSecretSchemaNone = 0, kSecretSchemaAttributeString = 0 };
struct SecretSchemaAttributeABI {
    const char* name;
    int type;
};
// Mirrors libsecret's SecretSchema: up to 32 attributes, the list ending at a null name, followed
// by the reserved fields.
struct SecretSchemaABI {
    const char* name;
    int flags;
    SecretSchemaAttributeABI attributes[32];
    int reserved;
    void* reserved1;
    void* reserved2;
    void* reserved3;
    void* reserved4;
    void* reserved5;
    void* reserved6;
    void* reserved7;
};

using StoreFn = int (*)(const SecretSchemaABI*, const char*, const char*, const char*, void*, GErrorABI**, ...);
using LookupFn = char* (*)(const SecretSchemaABI*, void*, GErrorABI**, ...);
using ClearFn = int (*)(const SecretSchemaABI*, void*, GErrorABI**, ...);
using FreeFn = void (*)(char*);
using ErrorFreeFn = void (*)(GErrorABI*);

struct LibSecret {
    void* handle = nullptr;
    StoreFn store = nullptr;
    LookupFn lookup = nullptr;
    ClearFn clear = nullptr;
    FreeFn freePassword = nullptr;
    ErrorFreeFn freeError = nullptr;

    // RTLD_LOCAL keeps the library's symbols out of the global namespace; succeeds only when all
    // five functions are found.
    bool Load() {
        handle = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return false;
        store = reinterpret_cast<StoreFn>(::dlsym(handle, "secret_password_store_sync"));
        lookup = reinterpret_cast<LookupFn>(::dlsym(handle, "secret_password_lookup_sync"));
        clear = reinterpret_cast<ClearFn>(::dlsym(handle, "secret_password_clear_sync"));
        freePassword = reinterpret_cast<FreeFn>(::dlsym(handle, "secret_password_free"));
        freeError = reinterpret_cast<ErrorFreeFn>(::dlsym(handle, "g_error_free"));
        return store && lookup && clear && freePassword && freeError;
    }
};

// Two string attributes, key and name, which every call fills with the key path and value name.
const SecretSchemaABI kSchema = {
    "org.tolva.Plansmith.Secret", kSecretSchemaNone,
    {{"key", kSecretSchemaAttributeString}, {"name", kSecretSchemaAttributeString}, {nullptr, 0}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

std::mutex gMutex;
SecretStoreKind gKind = SecretStoreKind::Automatic;
LibSecret gLib;
// Loading is attempted once per process; a failure is not retried.
bool gLibTried = false;

bool EnsureLib() {
    if (!gLibTried) {
        gLibTried = true;
        // An empty table means handle is null, which is what EnsureLib reports.
        if (!gLib.Load()) gLib = LibSecret{};
    }
    return gLib.handle != nullptr;
}

// Only reached after EnsureLib succeeded, so freeError is set.
void Drop(GErrorABI* err) {
    if (err) gLib.freeError(err);
}

// Whether a Secret Service answers: a look-up that ends without an error (found or not).
bool SecretServiceAnswers() {
    if (!EnsureLib()) return false;
    GErrorABI* err = nullptr;
    // Fixed probe attributes; whether an item is found does not matter, only whether an error
    // comes back.
    char* found = gLib.lookup(&kSchema, nullptr, &err, "key", "probe", "name", "probe", nullptr);
    if (found) gLib.freePassword(found);
    const bool ok = err == nullptr;
    Drop(err);
    return ok;
}

// Caches the result in gKind, so the probe and the log line happen once; the caller must hold
// gMutex.
SecretStoreKind Choose(const SecretStoreLogger& log) {
    if (gKind != SecretStoreKind::Automatic) return gKind;
    gKind = SecretServiceAnswers() ? SecretStoreKind::SecretService : SecretStoreKind::EncryptedFile;
    if (log) {
        log(gKind == SecretStoreKind::SecretService
                ? "The remembered password is kept in the Secret Service."
                : "The remembered password is kept in an encrypted file (no Secret Service answered).");
    }
    return gKind;
}

}  // namespace

SecretStoreKind ActiveSecretStore(const SecretStoreLogger& log) {
    std::lock_guard<std::mutex> lock(gMutex);
    return Choose(log);
}

// Setting Automatic makes the next call probe again.
void SetSecretStoreForTesting(SecretStoreKind kind) {
    std::lock_guard<std::mutex> lock(gMutex);
    gKind = kind;
}

// maxSealed caps the stored size: in the file case the sealed blob before decrypting, in the
// Secret Service case the secret itself. secret changes only on success.
bool SecretRead(const std::string& keyPath, const std::string& name, std::string& secret, std::size_t maxSealed,
                const SecretStoreLogger& log) {
    std::lock_guard<std::mutex> lock(gMutex);
    // A test that forces SecretService without the library loaded falls through to the encrypted
    // file.
    if (Choose(log) == SecretStoreKind::SecretService && EnsureLib()) {
        GErrorABI* err = nullptr;
        char* found = gLib.lookup(&kSchema, nullptr, &err, "key", keyPath.c_str(), "name", name.c_str(), nullptr);
        Drop(err);
        // Not found and lookup errors both return false.
        if (!found) return false;
        std::string value(found);
        gLib.freePassword(found);  // libsecret wipes it
        if (value.size() > maxSealed) {
            OPENSSL_cleanse(value.data(), value.size());
            return false;
        }
        secret.swap(value);
        return true;
    }
    std::string sealed;
    if (!RegistryGet(keyPath, name, sealed) || sealed.size() > maxSealed) return false;
    std::string plain;
    if (!UnprotectData(sealed, plain)) return false;
    secret.swap(plain);
    // After the swap, plain holds the caller's previous contents, which are wiped here.
    OPENSSL_cleanse(plain.data(), plain.size());
    return true;
}

bool SecretWrite(const std::string& keyPath, const std::string& name, std::string_view secret,
                 const SecretStoreLogger& log) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (Choose(log) == SecretStoreKind::SecretService && EnsureLib()) {
        // Copied so libsecret gets a NUL-terminated string.
        const std::string value(secret);
        // The keyring shows the entry under the name it has in the registry store.
        const std::string label = keyPath + "\\" + name;
        GErrorABI* err = nullptr;
        // The trailing nullptr ends the attribute list, which matches the one used by look-ups.
        const int ok = gLib.store(&kSchema, "default", label.c_str(), value.c_str(), nullptr, &err, "key",
                                  keyPath.c_str(), "name", name.c_str(), nullptr);
        Drop(err);
        // Success needs both a nonzero return and no error.
        return ok != 0 && err == nullptr;
    }
    std::string sealed;
    if (!ProtectData(secret, sealed)) return false;
    return RegistrySet(keyPath, name, sealed);
}

bool SecretDelete(const std::string& keyPath, const std::string& name, const SecretStoreLogger& log) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (Choose(log) == SecretStoreKind::SecretService && EnsureLib()) {
        GErrorABI* err = nullptr;
        // The return value is ignored and only an error counts, so clearing an item that does not
        // exist succeeds.
        gLib.clear(&kSchema, nullptr, &err, "key", keyPath.c_str(), "name", name.c_str(), nullptr);
        const bool ok = err == nullptr;
        Drop(err);
        return ok;
    }
    std::string old;
    // A missing entry counts as deleted, because RegistryDelete would report false for it.
    if (!RegistryGet(keyPath, name, old)) return true;
    return RegistryDelete(keyPath, name);
}

}  // namespace platform
