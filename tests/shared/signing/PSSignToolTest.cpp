/*
 * Tests how PSSignTool checks a file against its companion file, named by appending "_unlock" to
 * the file's path. The companion holds, in hex, a block signed with a private key over the SHA-1
 * hex digest of the data. GetIsFileValid decodes the hex, opens the block with the public key and
 * compares the result to the data's digest. Each case runs twice: with Leafcraft settings, which
 * read raw bytes, and with Panelcraft settings, which read in text mode, where CR LF reads as LF.
 * printservice::Signer loads the private keys and makes companions, and the fixture's log lambda
 * records each reason the tool gives for refusing a file.
 */
#include "shared/signing/PSSignTool.h"

#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <string>
#include <vector>

#include "Signer.h"
#include "pgx_printservice_paths.h"
#include "support/TempHome.h"

namespace {

using printservice::DigestText;

// Reads a private key PEM file and returns its public half as PEM text, or an empty string if the
// file cannot be opened or the key cannot be read or written.
std::string PublicHalf(const char* privatePem) {
    std::string out;
    FILE* f = std::fopen(privatePem, "rb");
    if (!f) return out;
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    BIO* bio = BIO_new(BIO_s_mem());
    if (key && bio && PEM_write_bio_PUBKEY(bio, key) == 1) {
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        // data points into the BIO's own memory, so the bytes are copied into out before BIO_free
        // releases it.
        out.assign(data, static_cast<size_t>(n));
    }
    BIO_free(bio);
    EVP_PKEY_free(key);
    return out;
}

std::string Upper(std::string s) {
    // The cast through unsigned char keeps toupper defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

class PSSignToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both private keys must load or the test stops here. fOtherKey signs with a key whose
        // public half is not the tool's default, as PublicKeyIsASetting shows.
        ASSERT_TRUE(fSigner.Load(PGX_STANDIN_SIGNING_KEY_FILE));
        ASSERT_TRUE(fOtherKey.Load(PGX_STANDIN_SERVER_KEY_FILE));
    }
    // Builds a new tool on each call: text mode picks Panelcraft settings, raw picks Leafcraft,
    // and both send their lines to fLog.
    PSSignTool Tool(bool textMode) {
        PSSignSettings s = textMode ? PSSignSettings::Panelcraft(nullptr) : PSSignSettings::Leafcraft(nullptr);
        s.log = [this](const std::string& line) { fLog.push_back(line); };
        return PSSignTool(s);
    }
    std::string Path(const std::string& name) const { return (fHome.Root() / name).string(); }
    bool Logged(const std::string& line) const { return std::find(fLog.begin(), fLog.end(), line) != fLog.end(); }

    testsupport::TempHome fHome;
    printservice::Signer fSigner, fOtherKey;
    std::vector<std::string> fLog;
};

struct CompanionCase {
    const char* name;
    std::string data;        // nothing written when it is "<missing>"
    std::string companion;   // "<missing>" likewise; "$SIG(x)" is the build key's block over x
    bool leafcraft;          // expected result with raw reads
    bool panelcraft;         // expected result with text-mode reads
    const char* reason;      // a log line that must be there when invalid ("" for none)
    const char* textReason = nullptr;  // the same with text-mode reads, when it differs
};

TEST_F(PSSignToolTest, CompanionCases) {
    const std::string kMissing = "<missing>";
    auto sig = [&](const std::string& message) { return fSigner.SignMessageHex(message); };
    // hello is the companion text for the data "hello": the signed block over its digest, in hex.
    const std::string hello = sig(DigestText("hello"));
    // In "text-mode reads go past", text mode turns the 9 bytes a CR LF b ^Z CR LF NUL c into the
    // 7 bytes a LF b ^Z LF NUL c, which is what was signed, so only the text-mode run passes. In
    // "CR LF after the hex", a raw read keeps both bytes, the count stays even, and the non-hex
    // pair decodes to a zero byte that lengthens the block until decryption fails. A text-mode
    // read sees one LF, and the count turns odd.
    const CompanionCase cases[] = {
        {"plain file", "hello", hello, true, true, ""},
        {"upper-case hex digits", "hello", Upper(hello), true, true, ""},
        // The digest covers the whole file: nothing after a zero byte or a Ctrl-Z escapes it.
        {"zero byte in the middle is hashed with the rest", std::string("ab\0cd", 5), sig(DigestText(std::string("ab\0cd", 5))),
         true, true, ""},
        {"changed after a zero byte", std::string("ab\0zz", 5), sig(DigestText(std::string("ab\0cd", 5))), false, false,
         "Validation failed in GetIsFileValid(): hashes did not match."},
        {"signed over the bytes before the zero byte only", std::string("ab\0cd", 5), sig(DigestText("ab")), false, false,
         "Validation failed in GetIsFileValid(): hashes did not match."},
        {"zero byte first", std::string("\0xyz", 4), sig(DigestText("")), false, false,
         "Validation failed in GetIsFileValid(): hashes did not match."},
        {"Ctrl-Z is hashed with the rest", "ab\x1A" "cd", sig(DigestText("ab\x1A" "cd")), true, true, ""},
        {"changed after a Ctrl-Z", "ab\x1A" "zz", sig(DigestText("ab\x1A" "cd")), false, false,
         "Validation failed in GetIsFileValid(): hashes did not match."},
        {"text-mode reads go past a zero byte and a Ctrl-Z", std::string("a\r\nb\x1A\r\n\0c", 9),
         sig(DigestText(std::string("a\nb\x1A\n\0c", 7))), false, true,
         "Validation failed in GetIsFileValid(): hashes did not match."},
        {"line end after the hex makes the count odd", "hello", hello + "\n", false, false,
         "Error: theHexStr does not contain an even number of characters in HexToBytes()."},
        {"CR LF after the hex adds a byte (a line end in text mode)", "hello", hello + "\r\n", false, false,
         "DoPublicDecrypt() failed when testing decryption in GetFileHashHexPublicDecrypt().",
         "Error: theHexStr does not contain an even number of characters in HexToBytes()."},
        {"signed digest with a line end", "hello", sig(DigestText("hello") + "\n"), false, false,
         "Validation failed in GetIsFileValid(): hashes did not match."},
        {"signed digest with a zero byte", "hello", sig(DigestText("hello") + std::string(1, '\0')), false, false,
         "Validation failed in GetIsFileValid(): hashes did not match."},
        {"signed digest in upper case", "hello", sig(Upper(DigestText("hello"))), false, false,
         "Validation failed in GetIsFileValid(): hashes did not match."},
        {"other file's digest", "hello!", hello, false, false, "Validation failed in GetIsFileValid(): hashes did not match."},
        {"signed with another key", "hello", fOtherKey.SignMessageHex(DigestText("hello")), false, false,
         "DoPublicDecrypt() failed when testing decryption in GetFileHashHexPublicDecrypt()."},
        {"block shorter than the key", "hello", hello.substr(2), false, false,
         "DoPublicDecrypt() failed when testing decryption in GetFileHashHexPublicDecrypt()."},
        {"pair that is not hex", "hello", "zz" + hello.substr(2), false, false,
         "DoPublicDecrypt() failed when testing decryption in GetFileHashHexPublicDecrypt()."},
        {"missing companion", "hello", kMissing, false, false, "GetFileDataAsString() failed in GetFileHashHexPublicDecrypt()."},
        {"empty companion", "hello", "", false, false, "GetFileDataAsString() failed in GetFileHashHexPublicDecrypt()."},
        {"missing data file", kMissing, hello, false, false, "GetFileHashHex() failed in GetIsFileValid()."},
        {"empty data file", "", hello, false, false, "GetFileHashHex() failed in GetIsFileValid()."},
        // Text-mode reads see CR LF as LF, in the data and in the companion.
        {"CR LF data signed as read in text mode", "a\r\nb", sig(DigestText("a\nb")), false, true,
         "Validation failed in GetIsFileValid(): hashes did not match."},
        {"CR LF data signed as raw bytes", "a\r\nb", sig(DigestText("a\r\nb")), true, false,
         "Validation failed in GetIsFileValid(): hashes did not match."},
    };
    // n numbers every file across both passes, so each run uses a new path and never sees an
    // earlier run's data or companion; the missing cases rely on this.
    int n = 0;
    for (const CompanionCase& c : cases) {
        for (const bool textMode : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (textMode ? " (text mode)" : " (raw)"));
            const std::string path = Path("f" + std::to_string(n++) + ".jsx");
            // A side marked <missing> is not written, so on the new path that file does not exist.
            if (c.data != kMissing) testsupport::WriteFile(path, c.data);
            if (c.companion != kMissing) testsupport::WriteFile(path + "_unlock", c.companion);
            // Cleared per run so fLog holds only this run's lines; a passing run must log nothing
            // at all.
            fLog.clear();
            const bool expected = textMode ? c.panelcraft : c.leafcraft;
            EXPECT_EQ(Tool(textMode).GetIsFileValid(path), expected);
            if (expected) {
                EXPECT_TRUE(fLog.empty());
            } else {
                ASSERT_FALSE(fLog.empty());
                // A refusal ends with a summary line naming the path, logged after the specific
                // reason.
                EXPECT_EQ(fLog.back(), "Validation failed in PSSignTool::GetIsFileValid(): \"" + path + "\".");
                const char* reason = textMode && c.textReason ? c.textReason : c.reason;
                // When the two modes expect different results, only the raw run's reason is
                // checked.
                if (!textMode || c.panelcraft == c.leafcraft) {
                    EXPECT_TRUE(Logged(reason)) << reason;
                }
            }
        }
    }
}

// The companion name appends to the whole file name, so a.jsx pairs with a.jsx_unlock. With only
// a_unlock.jsx present the first check fails, and writing a.jsx_unlock makes it pass.
TEST_F(PSSignToolTest, CompanionNameAppendsToTheWholeFileName) {
    const std::string path = Path("a.jsx");
    testsupport::WriteFile(path, "x");
    testsupport::WriteFile(Path("a_unlock.jsx"), fSigner.CompanionFor("x"));
    EXPECT_FALSE(Tool(false).GetIsFileValid(path));
    testsupport::WriteFile(path + "_unlock", fSigner.CompanionFor("x"));
    EXPECT_TRUE(Tool(false).GetIsFileValid(path));
}

// The default settings carry a built-in public key that does not match fOtherKey, so its companion
// fails until publicKeyPEM holds that key's public half. Text that is not a PEM key makes the same
// file fail.
TEST_F(PSSignToolTest, PublicKeyIsASetting) {
    const std::string path = Path("s.jsx");
    testsupport::WriteFile(path, "x");
    testsupport::WriteFile(path + "_unlock", fOtherKey.CompanionFor("x"));
    EXPECT_FALSE(Tool(false).GetIsFileValid(path));

    // With the other key's public half as the setting, that key's companions pass.
    PSSignSettings s = PSSignSettings::Leafcraft(nullptr);
    s.publicKeyPEM = PublicHalf(PGX_STANDIN_SERVER_KEY_FILE);
    ASSERT_NE(s.publicKeyPEM.find("BEGIN PUBLIC KEY"), std::string::npos);
    EXPECT_TRUE(PSSignTool(s).GetIsFileValid(path));
    s.publicKeyPEM = "not a key";
    EXPECT_FALSE(PSSignTool(s).GetIsFileValid(path));
    EXPECT_NE(std::string(PSSignSettings::BuiltInPublicKeyPEM()).find("BEGIN PUBLIC KEY"), std::string::npos);
}

// HexToBytes reads two characters at a time. A pair that does not start with a hex digit gives 0
// ("zz" to 0x00), and a pair with a valid first digit keeps that digit ("1g" to 0x01). Only an odd
// length is refused.
TEST_F(PSSignToolTest, HexToBytesReadsPairsLikeAHexStream) {
    struct Case {
        const char* hex;
        bool ok;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"", true, {}},
        {"0aFF", true, {0x0A, 0xFF}},
        {"zz10", true, {0x00, 0x10}},
        {"1g", true, {0x01}},
        {"abc", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        std::vector<unsigned char> out;
        EXPECT_EQ(Tool(false).HexToBytes(c.hex, out), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.bytes);
        }
    }
}

// Known answers: SHA-1 of every byte, zero bytes and Ctrl-Z included, on the checking side
// and in the build's signer alike.
TEST_F(PSSignToolTest, DigestTextCoversEveryByte) {
    // The tool's DigestText and the signer's printservice::DigestText must give the same lowercase
    // hex for each input, so companions made by one verify with the other.
    const struct {
        std::string bytes;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {std::string("ab\0cd", 5), "cf76bf81edbf067731a98c6b7d2eb28824d38027"},
        {"a\nb\x1A" "cd", "e62a682e26fc28d151a9ddf7ca9ff929b601e3fe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PSSignTool::DigestText(c.bytes), c.digest);
        EXPECT_EQ(printservice::DigestText(c.bytes), c.digest);
    }
}

TEST_F(PSSignToolTest, TheBuildsDataArchiveVerifies) {
    // Checks the zip in the downloads directory with raw-read settings; by the naming rule above,
    // its companion is Tolva_Data.zip_unlock beside it.
    const std::string archive = std::string(PGX_STANDIN_DOWNLOADS_DIR) + "/Tolva_Data.zip";
    EXPECT_TRUE(Tool(false).GetIsFileValid(archive));
}

}  // namespace
