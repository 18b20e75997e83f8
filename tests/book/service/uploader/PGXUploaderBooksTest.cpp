/*
 * Drives PGXUploader against the StandIn service and checks both the requests it sends and how it
 * reads the replies. The requests covered are new-book, start-upload and book-price. Each test
 * logs in for a session, calls the uploader, then inspects the requests the service recorded and
 * the text gathered by AllLog. Settings().rawNewBook replaces the service's new-book reply,
 * SetMisbehaviour forces a status or broken body for one endpoint, and Stop makes the service
 * unreachable. The tests also check that the API key and session id never appear in the log.
 */
#include <jansson.h>

#include "ServiceTestKit.h"
#include "shared/events/PGXJson.h"

namespace servicetest {
namespace {

class BooksTest : public ServiceTest {};

// Starts with one empty part, so k BEL characters give k + 1 parts and "" gives one empty part.
// Example: "-7\x07g\x07c\x079" splits into "-7", "g", "c", "9".
std::vector<std::string> SplitBEL(const std::string& s) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == '\x07') {
            out.emplace_back();
        } else {
            out.back().push_back(c);
        }
    }
    return out;
}

// The expected body shows the conversions. "layflat" goes out as book_type "photo", and pages "40"
// becomes the number 40. The ISBN flag becomes the string "true" while provide_isbns stays a
// boolean. The quotes in the title are escaped, and the keys come in alphabetical order.
TEST_F(BooksTest, NewBookSendsTheFieldsWithTheirTypes) {
    const std::string session = LogIn();
    PGXUploader up(fEnv);
    std::string result;
    ASSERT_EQ(up.GetNewBookIDFromServerV2(session, "layflat", "hard", "matte", "40", "T \"1\"", "A & B", "white", true,
                                          false, result),
              0)
        << AllLog();
    const auto ids = SplitBEL(result);
    // The four parts come from book_id, book_guid, cover_design_guid and project_id, in that
    // order.
    ASSERT_EQ(ids.size(), 4u);
    // rfind with position 0 only matches at the start, so this is a starts-with test.
    EXPECT_EQ(ids[1].rfind("bk-", 0), 0u);
    EXPECT_EQ(ids[2].rfind("cd-", 0), 0u);
    const auto reqs = fStandIn.Service().Requests("new_book");
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].body, "{\"api_key\":\"" + Settings().apiKey +
                                "\",\"author\":\"A & B\",\"book_type\":\"photo\",\"cover_type\":\"hard\","
                                "\"creation_tool\":\"Leafcraft\",\"creation_tool_version\":\"2.10.7.0\","
                                "\"isbn\":\"true\",\"logo\":\"white\",\"pages\":40,\"paper_type\":\"matte\","
                                "\"provide_isbns\":false,\"session_id\":\"" +
                                session + "\",\"title\":\"T \\\"1\\\"\"}");
    // Local prefixes of the book type are stripped.
    ASSERT_EQ(up.GetNewBookIDFromServerV2(session, "x~y%trade", "hard", "matte", "20", "t", "a", "none", false, true,
                                          result),
              0);
    EXPECT_NE(fStandIn.Service().Requests("new_book").back().body.find("\"book_type\":\"trade\""), std::string::npos);
}

TEST_F(BooksTest, NewBookFailures) {
    const std::string session = LogIn();
    struct Row {
        const char* name;
        std::string raw;  // the service's reply
        int status;       // forced status (0: its own)
        std::string pages;
        const char* logged;
    };
    // raw replaces the service's reply text. A non-zero status is forced on the new_book endpoint.
    // logged is a piece of text that must appear in the log.
    const std::vector<Row> rows = {
        {"book_id a string", "{\"book_id\":\"1\",\"book_guid\":\"g\",\"cover_design_guid\":\"c\",\"project_id\":2}", 0,
         "20", "book_id value is not an integer. [PGXUploader::GetNewBookIDFromServerV2]"},
        {"no cover guid", "{\"book_id\":1,\"book_guid\":\"g\",\"project_id\":2}", 0, "20",
         "cover_design_guid value is not a string. [PGXUploader::GetNewBookIDFromServerV2]"},
        {"not JSON", "<html>", 0, "20", "Invalid JSON [PGXUploader::GetNewBookIDFromServerV2]. Error: "},
        {"array", "[]", 0, "20", "JSON is not an object. [PGXUploader::GetNewBookIDFromServerV2]"},
        {"status 201", "", 201, "20", "Failed: HTTP status code of 201 in PGXUploader::GetNewBookIDFromServerV2()."},
        {"pages not a number", "", 0, "2x", "is not a number"},
        {"pages too large", "", 0, "99999999999", "is not a number"},
    };
    for (const auto& r : rows) {
        auto s = Settings();
        s.rawNewBook = r.raw;
        SetSettings(s);
        // Clears the previous row's forced status so it cannot affect this row.
        fStandIn.Service().ClearMisbehaviour();
        if (r.status) fStandIn.Service().SetMisbehaviour("new_book", {.status = r.status});
        PGXUploader up(fEnv);
        // A failure must clear the output, not leave the earlier value in place.
        std::string result = "stale";
        EXPECT_EQ(up.GetNewBookIDFromServerV2(session, "trade", "hard", "matte", r.pages, "t", "a", "none", false,
                                              false, result),
                  1)
            << r.name;
        EXPECT_EQ(result, "") << r.name;
        EXPECT_TRUE(Logged(r.logged)) << r.name << "\n" << AllLog();
    }
    // Other keys of a good reply are ignored.
    auto s = Settings();
    // A negative id and the extra "more" key are still accepted. Only the four known keys are
    // read.
    s.rawNewBook = "{\"book_id\":-7,\"book_guid\":\"g\",\"cover_design_guid\":\"c\",\"project_id\":9,\"more\":[1]}";
    SetSettings(s);
    PGXUploader up(fEnv);
    std::string result;
    EXPECT_EQ(up.GetNewBookIDFromServerV2(session, "trade", "hard", "matte", "20", "t", "a", "none", false, false,
                                          result),
              0);
    // The literal is split because "\x07c9" would be read as one hex escape. The hex escape would
    // swallow the c and the 9.
    EXPECT_EQ(result, "-7\x07g\x07" "c\x07" "9");
}

TEST_F(BooksTest, StartUploadBodyNamesAndSixtyFourBitSizes) {
    const std::string session = LogIn();
    PGXUploader up(fEnv);
    std::string bookIDs;
    ASSERT_EQ(up.GetNewBookIDFromServerV2(session, "trade", "hard", "matte", "20", "t", "a", "none", false, false,
                                          bookIDs),
              0);
    const std::string guid = SplitBEL(bookIDs)[1];
    // A sparse pages file above 4 GiB: its size must travel whole.
    const auto big = fHome.Root() / "big.pdf";
    { std::ofstream(big, std::ios::binary) << "%PDF-"; }
    // The size 5368709121 is 5 GiB plus one byte. Cut to 32 bits it would read 1073741825, so the
    // exact value in the body shows the full size was sent.
    std::filesystem::resize_file(big, 5368709121ull);
    const IDFile cover = MakeFile("cover.pdf", 1000);
    std::string reply;
    ASSERT_EQ(up.GetChunkUploadInfoJSONFromServerV2(session, guid, cover, IDFile(big), "P-7", "", reply), 0)
        << AllLog();
    const auto reqs = fStandIn.Service().Requests("start_upload");
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].path, "/api/v2/pdf_books/start_upload/" + guid);
    // The cover's file name carries the product id, the pages file's does not, and settings and
    // metadata_file go out as null.
    EXPECT_EQ(reqs[0].body, "{\"api_key\":\"" + Settings().apiKey + "\",\"id\":\"" + guid +
                                "\",\"product_id\":\"P-7\",\"session_id\":\"" + session +
                                "\",\"upload_service_version\":\"2\",\"settings\":null,\"files\":{\"metadata_file\":null,"
                                "\"cover\":{\"filename\":\"uuid1_lkf_cover_upload.uuid2P-7.pdf\",\"size\":1000},"
                                "\"guts\":{\"filename\":\"uuid1_lkf_guts_upload.uuid3.pdf\",\"size\":5368709121}}}");
    PGXServerUploadData plan(reply);
    ASSERT_TRUE(plan.IsValid());
    // The part count comes from the service's reply, so it reflects the size that was sent.
    EXPECT_EQ(plan.GetGutsUploadInfo()->GetNumParts(), 1025u);

    // Failures: the service's reply or libcurl's code is kept.
    fStandIn.Service().SetMisbehaviour("start_upload", {.status = 500});
    // On a 500 status the reply keeps the service's body and the status is logged.
    EXPECT_EQ(up.GetChunkUploadInfoJSONFromServerV2(session, guid, cover, cover, "P", "base", reply), 1);
    EXPECT_FALSE(reply.empty());
    EXPECT_TRUE(Logged("Failed: HTTP status code of 500 in PGXUploader::GetChunkUploadInfoJSONFromServerV2()."));
    fStandIn.Stop();
    // Once the service is stopped, the reply holds libcurl's code: 7 here.
    EXPECT_EQ(up.GetChunkUploadInfoJSONFromServerV2(session, guid, cover, cover, "P", "base", reply), 1);
    EXPECT_EQ(reply, "error [7]");
    fHaveBookData = false;
    EXPECT_EQ(up.GetChunkUploadInfoJSONFromServerV2(session, guid, cover, cover, "P", "base", reply), 1);
    EXPECT_EQ(reply, "error [1]");
    // No secret reached the log.
    EXPECT_EQ(AllLog().find(Settings().apiKey), std::string::npos);
    EXPECT_EQ(AllLog().find(session), std::string::npos);
}

// The query keeps a fixed order: api_key, book_type, cover_type, pages, paper_type. linen_type and
// endsheet_type are added only when non-empty. Values are percent-encoded, so a space becomes %20
// and & becomes %26.
TEST_F(BooksTest, PricesQueryOrderOmissionsAndEscaping) {
    PGXUploader up(fEnv);
    std::string xml;
    ASSERT_EQ(up.GetPriceXMLStrFromServer("trade", "standard_trade_color_paper", "softcover", "40", "", "", &xml), 0);
    EXPECT_NE(xml.find("<book-prices>"), std::string::npos);
    for (const char* c : {"USD", "AUD", "CAD", "EUR", "GBP"}) EXPECT_NE(xml.find(c), std::string::npos) << c;
    ASSERT_EQ(up.GetPriceXMLStrFromServer("trade", "mat te", "a&b", "40", "linen", "end", &xml), 0);
    const auto reqs = fStandIn.Service().Requests("book_prices");
    ASSERT_EQ(reqs.size(), 2u);
    const std::string key = Settings().apiKey;
    EXPECT_EQ(reqs[0].target, "/api/v2/book_prices?api_key=" + key +
                                  "&book_type=trade&cover_type=softcover&pages=40&paper_type=standard_trade_color_paper");
    EXPECT_EQ(reqs[1].target, "/api/v2/book_prices?api_key=" + key +
                                  "&book_type=trade&cover_type=a%26b&pages=40&paper_type=mat%20te&linen_type=linen&endsheet_type=end");
    // A 404 page comes back with result 0; a dead service gives 1 and nothing.
    fStandIn.Service().SetMisbehaviour("book_prices", {.status = 404});
    // A 404 still returns 0 and hands back the page, while an unreachable service returns 1 and
    // empties the output.
    EXPECT_EQ(up.GetPriceXMLStrFromServer("trade", "matte", "hard", "40", "", "", &xml), 0);
    fStandIn.Stop();
    EXPECT_EQ(up.GetPriceXMLStrFromServer("trade", "matte", "hard", "40", "", "", &xml), 1);
    EXPECT_EQ(xml, "");
    // The failing URL is logged, yet the API key it contains must not appear in the log.
    EXPECT_TRUE(Logged("cURL URL that errored: \"" ));
    EXPECT_EQ(AllLog().find(key), std::string::npos);
}

}  // namespace
}  // namespace servicetest
