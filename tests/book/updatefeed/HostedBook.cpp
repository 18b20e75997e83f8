/*
 * Sets up a host session for the book plug-in tests and reads back what the plug-in leaves behind.
 * SetUp installs the dialogs, loads the book resources under one ID prefix and adds the plug-in
 * from the temporary home's plugins folder, and TearDown closes every dialog. LogMessages splits
 * the plug-in's log file into messages, and Alerts counts the alerts shown in the session
 * transcript.
 */
#include "HostedBook.h"

#include "book/data/PGXBookData.h"
#include "host/DialogHost.h"
#include "host/ObjectModel.h"
#include "shared/dialogs/PGXAlertDialog.h"

namespace updatefeedtest {
namespace {
// The ID prefix shared by the resource folder, the plug-in and the factories, each of which
// registers its type at an offset from it.
constexpr uint32 kPrefix = 0x16F100;
using pgx::Editioned;
InterfaceFactory<PGXBookData> gBookData(kPrefix + 0x10);
InterfaceFactory<Editioned<pgx::PGXAlertDialogController, pgx::kLeafcraft>> gAlertController(kPrefix + 0x21);
InterfaceFactory<Editioned<pgx::PGXAlertDialogObserver, pgx::kLeafcraft>> gAlertObserver(kPrefix + 0x22);
InterfaceFactory<Editioned<pgx::PGXAlertDialogData, pgx::kLeafcraft>> gAlertData(kPrefix + 0x23);
}  // namespace

void HostedBook::SetUp() {
    host::InstallDialogs(session);
    std::string err;
    ASSERT_TRUE(session.LoadResourceFolder(PGX_SOURCE_DIR "/resources/book", kPrefix, err)) << err;
    ASSERT_TRUE(session.AddPlugIn(&plugIn, kPrefix, "Leafcraft", PlugInFolder() / "libLeafcraft.so"));
}

void HostedBook::TearDown() { host::CloseAllDialogs(session); }

std::vector<std::string> HostedBook::LogMessages() const {
    const std::string bytes = testsupport::ReadFile(Support() / "Leafcraft_2024.log");
    std::vector<std::string> out;
    // A last line with no line end is still taken; after a trailing line end, start equals the
    // size and the loop stops.
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find("\r\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        // Drops everything up to and including "_w] ", and a line without that marker is kept
        // whole.
        const size_t at = line.find("_w] ");
        out.push_back(at == std::string::npos ? line : line.substr(at + 4));
        // Skips the three bytes of the "\r\r\n" line end.
        start = end + 3;
    }
    return out;
}

size_t HostedBook::Alerts() {
    size_t n = 0;
    for (const std::string& a : session.GetTranscript().Texts("alert")) {
        // Only entries starting with a quote count, so button answers in the transcript are not
        // counted as alerts.
        if (!a.empty() && a.front() == '"') ++n;  // the shown alert; answers follow on lines of their own
    }
    return n;
}

}  // namespace updatefeedtest
