// Signing of data files the way the service publishes them: the companion "<file>_unlock"
// holds, as hexadecimal text, the RSA PKCS#1 v1.5 (block type 1) block over the file's
// digest text (SHA-1 of the whole file, 40 lower-case hex digits).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace printservice {

// The 40-character digest text of a data file's bytes.
std::string DigestText(std::string_view bytes);

// Lower-case hexadecimal text of bytes.
std::string ToHex(std::string_view bytes);

class Signer {
public:
    Signer();
    ~Signer();
    Signer(const Signer&) = delete;
    Signer& operator=(const Signer&) = delete;

    // Loads the PEM private key; false when it cannot be read.
    bool Load(const std::string& pemPath);
    bool IsLoaded() const;

    // Companion text for the data file's bytes; empty on failure.
    std::string CompanionFor(std::string_view fileBytes) const;
    // Companion text over any message (used to make wrong signatures on purpose).
    std::string SignMessageHex(std::string_view message) const;

private:
    struct Impl;
    std::unique_ptr<Impl> fImpl;
};

}  // namespace printservice
