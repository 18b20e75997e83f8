/*
 * Exercises PGXServerUploadData, which takes a JSON upload plan for a guts file and a cover file,
 * each with a finish URL, file id, upload id and numbered parts, and exposes a PGXFileUploadInfo
 * for each. The helpers build plan text piece by piece, so each bad case differs from a good plan
 * in one place. A Logger callback gathers what the constructor reports, and the tests check both
 * IsValid and the reason logged. A last test covers the URL rules in PGXIsSecureURL and
 * PGXIsBrowserURL.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/service/PGXServerUploadData.h"

namespace {

// One file's plan; parts is the JSON text of the "parts" array.
std::string FilePlan(const std::string& kind, const std::string& parts,
                     const std::string& finish = "https://127.0.0.1:1/finish/F") {
    // Builds one member of the files object keyed by kind, with ids taken from kind: "guts" gives
    // file_id "fid-guts" and upload_id "uid-guts", which the first test reads back.
    return "\"" + kind + "\":{\"upload_info\":{\"finish_file_url\":\"" + finish + "\",\"file_id\":\"fid-" + kind +
           "\",\"multipart_upload\":{\"upload_id\":\"uid-" + kind + "\",\"parts\":" + parts + "}}}";
}

std::string Part(int n, const std::string& url) {
    return "{\"part_number\":" + std::to_string(n) + ",\"upload_url\":\"" + url + "\"}";
}

// Both guts and cover are always present here; cases that drop one write the files object by hand.
std::string Plan(const std::string& guts, const std::string& cover) {
    return "{\"files\":{" + FilePlan("guts", guts) + "," + FilePlan("cover", cover) + "}}";
}

struct Logged {
    std::vector<std::string> lines;
    // The lambda captures this, so a Logged must outlive any plan that may still call the logger
    // it hands out.
    PGXServerUploadData::Logger Fn() {
        return [this](const std::string& l) { lines.push_back(l); };
    }
    // Matches a substring of any line, so a case names only the telling part of a message.
    bool Has(const std::string& text) const {
        for (const auto& l : lines) {
            if (l.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

// Parts are listed 3, 1, 2, yet index 0 reads part 1 and index 2 reads part 3: the plan places
// each part at index part_number minus one, not in list order.
TEST(PGXServerUploadDataTest, PartsLandAtTheirNumbersAndETagsAreKeptVerbatim) {
    const std::string guts = "[" + Part(3, "https://h/p3") + "," + Part(1, "https://h/p1") + "," +
                             Part(2, "https://h/p2") + "]";
    PGXServerUploadData plan(Plan(guts, "[" + Part(1, "https://h/c1") + "]"));
    ASSERT_TRUE(plan.IsValid());
    PGXFileUploadInfo* g = plan.GetGutsUploadInfo();
    ASSERT_EQ(g->GetNumParts(), 3u);
    EXPECT_EQ(g->GetPartUploadURL(0), "https://h/p1");
    EXPECT_EQ(g->GetPartUploadURL(2), "https://h/p3");
    EXPECT_EQ(g->GetFileID(), "fid-guts");
    EXPECT_EQ(g->GetUploadID(), "uid-guts");
    EXPECT_EQ(g->GetFinishFileURL(), "https://127.0.0.1:1/finish/F");
    EXPECT_EQ(plan.GetCoverUploadInfo()->GetNumParts(), 1u);
    // The quote marks of the ETag are stored as given, not stripped.
    g->SetPartETag(1, "\"abc\"");
    EXPECT_EQ(g->GetPartETag(1), "\"abc\"");
    EXPECT_EQ(g->GetPartETag(0), "");
    // Out-of-range indexes read nothing and write nothing.
    g->SetPartETag(7, "x");
    EXPECT_EQ(g->GetPartETag(7), "");
    EXPECT_EQ(g->GetPartUploadURL(3), "");
}

struct BadPlanCase {
    const char* name;
    std::string reply;
    const char* logged;  // a text one of the log lines holds
};

TEST(PGXServerUploadDataTest, UnsoundPlansAreRefused) {
    const std::string one = "[" + Part(1, "https://h/1") + "]";
    const std::string two = "[" + Part(1, "https://h/1") + "," + Part(2, "https://h/2") + "]";
    // Each case breaks one rule of an otherwise sound plan. Part numbers must lie in 1..count and
    // be distinct: in "part number above count" the list holds parts 1, 2 and 4, so the count is
    // three and 4 is out of range. two's closing bracket is cut off so the extra part can be
    // appended. A non-https finish_file_url or upload_url is refused like a structural error.
    const std::vector<BadPlanCase> cases = {
        {"not JSON", "<html>", "PGXServerUploadData received invalid JSON string in constructor."},
        {"root not object", "[1,2]", "PGXServerUploadData received invalid JSON string in constructor."},
        {"no files", "{}", "ERROR: Upload guts JSON, 'files' object missing."},
        {"no cover", "{\"files\":{" + FilePlan("guts", one) + "}}", "ERROR: Upload cover JSON, 'cover' object missing."},
        {"cover without parts",
         "{\"files\":{" + FilePlan("guts", one) + "," +
             "\"cover\":{\"upload_info\":{\"finish_file_url\":\"https://h/f\",\"file_id\":\"f\","
             "\"multipart_upload\":{\"upload_id\":\"u\"}}}}}",
         "ERROR: Upload cover JSON, 'parts' object missing."},
        {"empty parts", Plan("[]", one), "ERROR: Upload guts JSON, 'parts' array contains zero items."},
        {"item not object", Plan("[5]", one),
         "ERROR: Upload guts JSON, 'parts' array json object at index [0] could not be found."},
        {"part number a string", Plan("[{\"part_number\":\"1\",\"upload_url\":\"https://h/1\"}]", one),
         "ERROR: Upload guts JSON, 'parts_number' item not found in 'parts' array json object at index [0]."},
        {"no upload url", Plan("[{\"part_number\":1}]", one),
         "ERROR: Upload guts JSON, 'upload_url' item not found in 'parts' array json object at index [0]."},
        {"part number zero", Plan("[" + Part(0, "https://h/0") + "]", one), "out of range"},
        {"part number above count", Plan(two.substr(0, two.size() - 1) + "," + Part(4, "https://h/4") + "]", one),
         "out of range"},
        {"part number repeated", Plan("[" + Part(1, "https://h/a") + "," + Part(1, "https://h/b") + "]", one),
         "repeated"},
        {"plain http part", Plan("[" + Part(1, "http://h/1") + "]", one), "'upload_url' is not an https URL"},
        {"other scheme part", Plan("[" + Part(1, "file:///etc/passwd") + "]", one), "'upload_url' is not an https URL"},
        {"plain http finish", "{\"files\":{" + FilePlan("guts", one, "http://h/finish") + "," + FilePlan("cover", one) + "}}",
         "'finish_file_url' is not an https URL"},
    };
    for (const auto& c : cases) {
        Logged log;
        // A fresh log per case means Has only sees this plan's lines; on failure the last line
        // shows what was logged instead.
        PGXServerUploadData plan(c.reply, log.Fn());
        EXPECT_FALSE(plan.IsValid()) << c.name;
        EXPECT_TRUE(log.Has(c.logged)) << c.name << ": " << (log.lines.empty() ? "" : log.lines.back());
    }
}

// PGXIsSecureURL takes only https with a host and no spaces, with the scheme in either case;
// PGXIsBrowserURL also takes plain http. Both refuse an empty host, other schemes and the empty
// string.
TEST(PGXServerUploadDataTest, SecureURLRule) {
    struct Row {
        const char* url;
        bool secure, browser;
    };
    const Row rows[] = {
        {"https://127.0.0.1:8443/a", true, true}, {"HTTPS://h/x", true, true},   {"http://h/x", false, true},
        {"https://", false, false},               {"https:///path", false, false}, {"ftp://h/x", false, false},
        {"https://h/a b", false, false},          {"javascript:alert(1)", false, false}, {"", false, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(PGXIsSecureURL(r.url), r.secure) << r.url;
        EXPECT_EQ(PGXIsBrowserURL(r.url), r.browser) << r.url;
    }
}

}  // namespace
