// The user's secret store for small secrets that must survive the session (the remembered
// log-in password). The Secret Service (through libsecret, loaded when the system has it)
// when one answers on the session bus; otherwise the per-user store file with the secret
// sealed by ProtectData (AES-256-GCM, per-user key, 0600). Never clear text on disk.
//
// An entry is named like a registry value: a key path and a name ("Software\\Tolva\\Plansmith",
// "RembData"). Both plug-ins use the same entry.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class SecretStoreKind { Automatic, SecretService, EncryptedFile };

using SecretStoreLogger = std::function<void(const std::string&)>;

// The store is chosen on first use (one log line through the logger given then says which)
// and kept for the process.
SecretStoreKind ActiveSecretStore(const SecretStoreLogger& log = {});

// False when there is no such entry, it cannot be read or unsealed, or the sealed form is
// larger than maxSealed bytes.
bool SecretRead(const std::string& keyPath, const std::string& name, std::string& secret,
                std::size_t maxSealed = 1024, const SecretStoreLogger& log = {});
bool SecretWrite(const std::string& keyPath, const std::string& name, std::string_view secret,
                 const SecretStoreLogger& log = {});
// True when the entry is gone afterwards (also when there was none).
bool SecretDelete(const std::string& keyPath, const std::string& name, const SecretStoreLogger& log = {});

// Tests: pin the store (Automatic chooses again on next use).
void SetSecretStoreForTesting(SecretStoreKind kind);

}  // namespace platform
