// The data-folder session with the folder's scripts signed by the stand-in's key, as a release
// signs them, and a Documents folder for the user's books.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include "BookDataSession.h"
#include "Signer.h"
#include "pgx_printservice_paths.h"

namespace dialogtest {
namespace {

class SignedDataSession : public BookDataSession {
protected:
    void SetUp() override {
        BookDataSession::SetUp();
        ASSERT_TRUE(signer.Load(PGX_STANDIN_SIGNING_KEY_FILE));
        docs = home.Root() / "Documents";
        std::filesystem::create_directories(docs);
    }
    // Writes the signature companion of the data folder's script `name`.
    void Sign(const std::string& name) {
        const std::string bytes = testsupport::ReadFile(data / name);
        testsupport::WriteFile(data / (name + "_unlock"), signer.CompanionFor(bytes));
    }
    void Sign(std::initializer_list<const char*> names) {
        for (const char* name : names) Sign(name);
    }

    printservice::Signer signer;
    std::filesystem::path docs;
};

}  // namespace
}  // namespace dialogtest
