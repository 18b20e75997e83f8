// Checks a data file against its signed "_unlock" companion: the companion holds, as hex
// text, an RSA PKCS#1 (block type 1) block that decrypts with the service's public key to the
// file's digest text (SHA-1 of the whole file, 40 lower-case hex digits; zero bytes and
// Ctrl-Z included in either reading mode).
// A caller makes one on the stack for one check.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct PSSignSettings {
    // The service's public key (PEM, subject-public-key-info). Default: the build's key.
    std::string publicKeyPEM;
    // Panelcraft reads the companion and the data file through a text-mode stream (CR LF is
    // read as LF, and the file is still read to its end); Leafcraft reads raw bytes.
    bool textModeReads = false;
    // One log line; empty: nothing is logged.
    std::function<void(const std::string&)> log;

    static PSSignSettings Leafcraft(std::function<void(const std::string&)> log);
    static PSSignSettings Panelcraft(std::function<void(const std::string&)> log);
    // The build's public key (the counterpart of the stand-in's signing key).
    static const char* BuiltInPublicKeyPEM();
};

class PSSignTool {
public:
    explicit PSSignTool(PSSignSettings settings);

    // True when the file passes the check against "<path>_unlock".
    bool GetIsFileValid(const std::string& path) const;

    bool GetFileHashHex(const std::string& path, std::string& digestText) const;
    // The digest text of bytes: SHA-1 of all of them, 40 lower-case hex digits.
    static std::string DigestText(const std::string& bytes);
    bool GetFileHashHexPublicDecrypt(const std::string& companionPath, std::string& decrypted) const;
    bool GetFileDataAsString(const std::string& path, std::string& content) const;
    bool HexToBytes(const std::string& hex, std::vector<unsigned char>& bytes) const;
    bool BytesVectorToUnsignedCharArr(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& arr) const;
    bool DoPublicDecrypt(const unsigned char* sig, size_t count, std::vector<unsigned char>& out) const;

private:
    void GetPublicKeyText(std::string& text) const;
    bool ReadFile(const std::string& path, std::string& content, bool& opened) const;
    void Log(const std::string& line) const;

    PSSignSettings fSettings;
};
