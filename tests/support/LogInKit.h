// What the log-in tests of both plug-ins read and check: the session data's log-in record, a
// password that must never lie in clear in a file or show in the log, and the platform set-up of a log-in
// dialog (the sealed secret store, and an opener that records what the dialog asked to open).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "shared/IPGXSessionData.h"
#include "support/TempHome.h"

namespace testsupport {

// The widgets of a plug-in's log-in dialog ('VIEW' 4800), by the plug-in's ID prefix.
struct LogInDialogWidgets {
    explicit constexpr LogInDialogWidgets(uint32 prefix)
        : user(prefix + 0x2F),
          password(prefix + 0x30),
          message(prefix + 0x31),
          remember(prefix + 0x32),
          forgot(prefix + 0x7B),
          join(prefix + 0x7C) {}
    uint32 user, password, message, remember, forgot, join;
};

struct LogInRecord {
    std::string user, password, session;
    bool pending = false, remember = false;
};

inline LogInRecord ReadLogInRecord(const pgx::IPGXSessionData& data) {
    LogInRecord r;
    data.GetLogInInfo(r.user, r.password, r.session, r.pending, r.remember);
    return r;
}

// No regular file below root holds text.
inline void ExpectNoFileHolds(const std::filesystem::path& root, const std::string& text) {
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root, ec)) {
        if (e.is_regular_file()) {
            EXPECT_EQ(ReadFile(e.path()).find(text), std::string::npos) << e.path();
        }
    }
}

// The curl trace of a log-in post is in log (the stand-in's user, the password left out), and
// none of the secrets shows anywhere in it.
inline void ExpectTraceWithoutSecrets(const std::string& log, const std::vector<std::string>& secrets) {
    EXPECT_NE(log.find("[CURLINFO_DATA_OUT] username=reader%40tolva.test&password=<OMITTED>"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[CURLINFO_HEADER_OUT]"), std::string::npos);
    for (const std::string& secret : secrets) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

// While it lives, secrets go to the sealed file store; from RecordOpener on, what is opened is
// recorded as "<kind> <target>" and answered with works (a session that loads a plug-in sets
// an opener of its own: record after it).
class RecordedPlatform {
public:
    RecordedPlatform() { platform::SetSecretStoreForTesting(platform::SecretStoreKind::EncryptedFile); }
    ~RecordedPlatform() {
        if (fRecording) platform::SetOpener(fOldOpener);
        platform::SetSecretStoreForTesting(platform::SecretStoreKind::Automatic);
    }
    void RecordOpener() {
        if (fRecording) return;
        fRecording = true;
        fOldOpener = platform::SetOpener([this](const std::string& kind, const std::string& target) {
            opened.push_back(kind + " " + target);
            return works;
        });
    }
    RecordedPlatform(const RecordedPlatform&) = delete;
    RecordedPlatform& operator=(const RecordedPlatform&) = delete;

    std::vector<std::string> opened;
    bool works = true;

private:
    bool fRecording = false;
    platform::Opener fOldOpener;
};

}  // namespace testsupport
