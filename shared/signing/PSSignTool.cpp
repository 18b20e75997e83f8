/*
 * Checks a data file against the hex-encoded RSA block in its "<path>_unlock" companion.
 * GetIsFileValid hashes the file into SHA-1 hex text with GetFileHashHex and DigestText. It
 * recovers the companion's block with GetFileHashHexPublicDecrypt, which reads the text, decodes
 * the hex with HexToBytes and calls DoPublicDecrypt with the configured PEM key. It then compares
 * the two texts. Both files pass through ReadFile, which turns CR LF into LF when textModeReads is
 * set. Every failure is logged through the optional log callback, except the hashing read, which
 * prints to standard output.
 */
#include "shared/signing/PSSignTool.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "pgx_standin_keys.h"
#include "platform/Platform.h"

// Both factories below use this key and differ only in textModeReads.
const char* PSSignSettings::BuiltInPublicKeyPEM() { return pgx_standin_keys::kSigningPublicKeyPEM; }

// Raw-byte reads: the file's bytes are hashed exactly as stored.
PSSignSettings PSSignSettings::Leafcraft(std::function<void(const std::string&)> log) {
    return PSSignSettings{BuiltInPublicKeyPEM(), false, std::move(log)};
}

// Text-mode reads: CR LF pairs in both the data file and the companion are read as LF before
// hashing or hex decoding.
PSSignSettings PSSignSettings::Panelcraft(std::function<void(const std::string&)> log) {
    return PSSignSettings{BuiltInPublicKeyPEM(), true, std::move(log)};
}

namespace {

// The text-mode translation of a checked file: every CR LF pair reads as LF. Unlike a text
// reader it never stops early: neither a zero byte nor a Ctrl-Z ends what is hashed, so a
// signature always covers the file to its end.
std::string LineEndsAsRead(const std::string& raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Only a CR directly followed by LF is dropped, and a lone CR is kept: "a\r\r\nb" becomes
        // "a\r\nb".
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        out.push_back(raw[i]);
    }
    return out;
}

}  // namespace

PSSignTool::PSSignTool(PSSignSettings settings) : fSettings(std::move(settings)) {}

void PSSignTool::Log(const std::string& line) const {
    if (fSettings.log) fSettings.log(line);
}

// Opening the stream only tells the caller whether the file could be opened. The bytes come from
// platform::ReadFileBytes. An empty result counts as failure, so an empty data file or companion
// never validates.
bool PSSignTool::ReadFile(const std::string& path, std::string& content, bool& opened) const {
    std::ifstream in(path, std::ios::binary);
    opened = static_cast<bool>(in);
    if (!opened) return false;
    std::string raw;
    if (!platform::ReadFileBytes(path, raw)) return false;
    content = fSettings.textModeReads ? LineEndsAsRead(raw) : std::move(raw);
    return !content.empty();
}

bool PSSignTool::GetIsFileValid(const std::string& path) const {
    std::string digest, decrypted;
    bool ok = false;
    if (!GetFileHashHex(path, digest)) {
        Log("GetFileHashHex() failed in GetIsFileValid().");
    } else if (!GetFileHashHexPublicDecrypt(path + "_unlock", decrypted)) {
        Log("GetFileHashHexPublicDecrypt() failed in GetIsFileValid().");
    } else if (decrypted.size() == digest.size() && decrypted == digest) {
        ok = true;
    } else {
        Log("Validation failed in GetIsFileValid(): hashes did not match.");
    }
    if (!ok) Log("Validation failed in PSSignTool::GetIsFileValid(): \"" + path + "\".");
    return ok;
}

bool PSSignTool::GetFileHashHex(const std::string& path, std::string& digestText) const {
    std::string content;
    bool opened = false;
    if (!ReadFile(path, content, opened)) {
        // The text tells a file that could not be opened from one that opened but gave no bytes.
        // It goes to standard output and is flushed, not to the log callback.
        std::printf("%s\"%s\"", opened ? "Failed to read file in GetFileHashHex(): " : "Failed to open file in GetFileHashHex(): ",
                    path.c_str());
        std::fflush(stdout);
        return false;
    }
    digestText = DigestText(content);
    return true;
}

std::string PSSignTool::DigestText(const std::string& bytes) {
    unsigned char md[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), md);
    char hex[2 * SHA_DIGEST_LENGTH + 1];
    // Each call writes two digits and a NUL, and the next pair overwrites that NUL: byte 0x0a
    // gives "0a". The last NUL lands at hex[40], inside the buffer.
    for (int i = 0; i < SHA_DIGEST_LENGTH; ++i) std::snprintf(hex + 2 * i, 3, "%02x", md[i]);
    return std::string(hex, 2 * SHA_DIGEST_LENGTH);
}

// The companion must hold the signature as an even-length hex string, and the block recovered from
// it is returned as text for comparison with DigestText.
bool PSSignTool::GetFileHashHexPublicDecrypt(const std::string& companionPath, std::string& decrypted) const {
    std::string text;
    if (!GetFileDataAsString(companionPath, text)) {
        Log("GetFileDataAsString() failed in GetFileHashHexPublicDecrypt().");
        return false;
    }
    std::vector<unsigned char> bytes;
    if (!HexToBytes(text, bytes)) {
        Log("HexToBytes() failed in GetFileHashHexPublicDecrypt().");
        return false;
    }
    std::vector<unsigned char> arr;
    BytesVectorToUnsignedCharArr(bytes, arr);
    std::vector<unsigned char> out;
    if (!DoPublicDecrypt(arr.data(), arr.size(), out)) {
        Log("DoPublicDecrypt() failed when testing decryption in GetFileHashHexPublicDecrypt().");
        return false;
    }
    decrypted.assign(out.begin(), out.end());
    return true;
}

bool PSSignTool::GetFileDataAsString(const std::string& path, std::string& content) const {
    bool opened = false;
    if (ReadFile(path, content, opened)) return true;
    Log(std::string(opened ? "Failed to read file in GetFileDataAsString(): \"" : "Failed to open file in GetFileDataAsString(): \"") +
        path + "\"");
    return false;
}

bool PSSignTool::HexToBytes(const std::string& hex, std::vector<unsigned char>& bytes) const {
    // An odd length is refused before decoding, so a trailing half byte is never guessed.
    if (hex.size() % 2 != 0) {
        Log("Error: theHexStr does not contain an even number of characters in HexToBytes().");
        return false;
    }
    bytes.clear();
    bytes.reserve(hex.size() / 2);
    std::istringstream ss;
    for (size_t i = 0; i < hex.size(); i += 2) {
        // The previous extraction reached end of stream and set eofbit. Without clear(), every
        // later pair would fail to extract and read as 0.
        ss.clear();
        ss.str(hex.substr(i, 2));
        unsigned int value = 0;
        ss >> std::hex >> value;  // a pair that is not hexadecimal reads as 0
        bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    }
    return true;
}

bool PSSignTool::BytesVectorToUnsignedCharArr(const std::vector<unsigned char>& bytes,
                                              std::vector<unsigned char>& arr) const {
    // Plain copy that always succeeds. The result is a contiguous buffer for DoPublicDecrypt.
    arr = bytes;
    return true;
}

void PSSignTool::GetPublicKeyText(std::string& text) const {
    text.clear();
    text = fSettings.publicKeyPEM;
}

bool PSSignTool::DoPublicDecrypt(const unsigned char* sig, size_t count, std::vector<unsigned char>& out) const {
    std::string keyText;
    GetPublicKeyText(keyText);
    bool ok = false;
    // A length of -1 makes the BIO read the PEM text up to its NUL terminator.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(keyText.c_str(), -1), &BIO_free);
    if (!bio) {
        Log("Failed to create key BIO in DoPublicDecrypt()");
    } else {
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr),
                                                                &EVP_PKEY_free);
        // Only RSA keys are accepted, because the recovery below sets RSA PKCS#1 padding.
        if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
            Log("Failed to create RSA in DoPublicDecrypt()");
        } else {
            std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                                            &EVP_PKEY_CTX_free);
            unsigned char buffer[4096] = {};
            size_t n = sizeof buffer;
            if (ctx && EVP_PKEY_verify_recover_init(ctx.get()) > 0 &&
                EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) > 0 &&
                static_cast<size_t>(EVP_PKEY_get_size(key.get())) <= sizeof buffer &&
                EVP_PKEY_verify_recover(ctx.get(), buffer, &n, sig, count) > 0 && n > 0) {
                out.assign(buffer, buffer + n);
                ok = true;
            } else {
                Log("RSA_public_decrypt() failed in DoPublicDecrypt()");
            }
            // The recovery buffer and the key text copy are wiped on every path, whether or not
            // recovery succeeded.
            OPENSSL_cleanse(buffer, sizeof buffer);
        }
    }
    OPENSSL_cleanse(keyText.data(), keyText.size());
    return ok;
}
