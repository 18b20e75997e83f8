// The stand-in's wall-art endpoints on the wire: feed, data archive, sizes, prices, log-in
// clock, upload IDs, start upload, chunks, finalize and status, with their refusals and the
// misbehaviour switches.
#include <gtest/gtest.h>
#include <jansson.h>
#include <zip.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Https.h"
#include "Signer.h"
#include "endpoints/WallArtService.h"
#include "pgx_printservice_paths.h"
#include "support/TempHome.h"

namespace {

using printservice::Misbehaviour;
using standintest::Got;
using standintest::Send;

// 5 MiB (5,242,880 bytes) is the size of every chunk except the last, and UploadAll and the chunk
// tests cut the bytes by it.
constexpr uint64_t kChunk = 0x500000;

// The deleter for Json drops the one reference the pointer owns.
struct JsonFree {
    void operator()(json_t* j) const { json_decref(j); }
};
using Json = std::unique_ptr<json_t, JsonFree>;

// json_loadb returns null on any parse error, and the error details are dropped. A null Json is
// how these tests recognise a malformed or empty body.
Json Parse(const std::string& text) {
    json_error_t err;
    return Json(json_loadb(text.data(), text.size(), 0, &err));
}

// A missing or non-string member reads as "<not a string>", so a comparison fails with visible
// text instead of dereferencing null.
std::string Str(json_t* obj, const char* key) {
    json_t* v = json_object_get(obj, key);
    return json_is_string(v) ? json_string_value(v) : std::string("<not a string>");
}

// JSON_PRESERVE_ORDER keeps members in the order they were packed, so the sent body follows that
// order. The text that json_dumps allocates is freed with free, and a null result becomes an empty
// string.
std::string Dump(json_t* value) {
    char* text = json_dumps(value, JSON_INDENT(2) | JSON_PRESERVE_ORDER);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

class WallArtTest : public ::testing::Test {
protected:
    // The service's clock is replaced by fNow, so a test can move service time and compute
    // signatures for exactly the second the service will check.
    void SetUp() override {
        ASSERT_TRUE(fStandIn.Start());
        auto s = printservice::GetBookServiceSettings(Service());
        fNow = static_cast<int64_t>(std::time(nullptr));
        // The lambda reads fNow on each call, so a later change such as fNow -= 3600 takes effect
        // on the next request.
        s.clock = [this] { return fNow.load(); };
        printservice::SetBookServiceSettings(Service(), s);
        fKey = s.apiKey;
    }

    printservice::PrintService& Service() { return fStandIn.Service(); }
    Got Do(const Send& s) { return standintest::Perform(s, fStandIn.CaFile()); }
    Got Get(const std::string& path) { return Do(Send{"GET", fStandIn.Url() + path, {}, {}}); }
    // A positive or negative offset signs as a client whose clock is ahead of or behind the
    // service's.
    std::string Sig(int64_t offset = 0) { return standintest::Signature(Service(), fNow + offset); }
    // Builds form or query text with the session, key and signature, used for chunks, finish and
    // status.
    std::string Signed(const std::string& session, int64_t offset = 0) {
        return "session_id=" + session + "&api_key=" + fKey + "&sig=" + Sig(offset);
    }

    // The signature goes in the query and the credentials in a form body, where %40 is an encoded
    // @ and + is a space.
    Got LogIn(int64_t clockOffset) {
        return Do(Send{"POST",
                       fStandIn.Url() + "/api/v1_1/logins?api_key=" + fKey + "&sig=" + Sig(clockOffset),
                       "username=" + std::string("reader%40tolva.test") + "&password=open+sesame",
                       {"Content-Type: application/x-www-form-urlencoded"}});
    }

    // Takes the text between the first <id> and </id> of a log-in reply. With no id it records a
    // failure and returns an empty session.
    std::string Session() {
        const Got g = LogIn(0);
        const size_t a = g.body.find("<id>"), b = g.body.find("</id>");
        EXPECT_NE(a, std::string::npos) << g.body;
        return a == std::string::npos ? std::string() : g.body.substr(a + 4, b - a - 4);
    }

    // The upload-IDs body for a material and size, in the client's member order.
    Json IDsBody(const std::string& session, const std::string& material, const std::string& size) {
        printservice::wallart::MaterialAttributes a;
        // AttributesOf fills in the corner, hanging hardware, paper base and product type for the
        // material.
        printservice::wallart::AttributesOf(material, a);
        // Thirteen s:s pairs in alphabetical member order, which Dump keeps on the wire.
        return Json(json_pack("{s:s,s:s,s:s,s:s,s:s,s:s,s:s,s:s,s:s,s:s,s:s,s:s,s:s}", "api_key", fKey.c_str(),
                              "color_profile", "None", "color_space", "RGB", "corner_type", a.corner.c_str(),
                              "creation_tool", "Tolva Indesign Plugin", "creation_tool_version", "1.0.5.0d1_2024w",
                              "finish_type", material.c_str(), "hanging_hardware_type", a.hangingHardware.c_str(),
                              "paper_base_type", a.paperBase.c_str(), "printable_product_dimension", size.c_str(),
                              "printable_product_type", a.productType.c_str(), "session_id", session.c_str(), "title",
                              "Harbour at dawn"));
    }

    Got PostJSON(const std::string& path, json_t* body) {
        return Do(Send{"POST", fStandIn.Url() + path, Dump(body),
                       {"Accept: application/json", "Content-Type: application/json", "charsets: utf-8"}});
    }

    // Asks for a piece's IDs and keeps its id.
    std::string NewPiece(const std::string& session, const std::string& material = "acrylic_gloss",
                         const std::string& size = "portrait_16x20") {
        // Returns the quillbase_id, which start_upload, status and the service's piece map use as
        // the key. A reply without it gives "<not a string>" along with a failed expectation.
        Json body = IDsBody(session, material, size);
        const Got g = PostJSON("/api/v2/printable_products.json", body.get());
        EXPECT_EQ(g.status, 200) << g.body;
        Json reply = Parse(g.body);
        EXPECT_TRUE(json_is_integer(json_object_get(reply.get(), "printable_product_id")));
        EXPECT_TRUE(json_is_integer(json_object_get(reply.get(), "project_id")));
        return Str(reply.get(), "quillbase_id");
    }

    Json StartBody(const std::string& session, const std::string& id, uint64_t imageSize, uint64_t xmlSize,
                   const std::string& productID = "wallart-acrylic_gloss-portrait_16x20") {
        return Json(json_pack("{s:s,s:{s:{s:s,s:I},s:{s:s,s:I,s:s}},s:s,s:s,s:s}", "api_key", fKey.c_str(), "files",
                              "image", "filename", "wallart_upload.1234.jpg", "size", static_cast<json_int_t>(imageSize),
                              "metadata_file", "filename", "indesign_preflight.5678.xml", "size",
                              static_cast<json_int_t>(xmlSize), "media_type", "application/xml", "id", id.c_str(),
                              "product_id", productID.c_str(), "session_id", session.c_str()));
    }

    struct Urls {
        std::string imageChunk, imageFinish, xmlChunk, xmlFinish;
    };
    // Announces both files and returns the four addresses found under files.<kind>.upload_info. An
    // address that is missing reads as "<not a string>".
    Urls Start(const std::string& session, const std::string& id, uint64_t imageSize, uint64_t xmlSize) {
        Json body = StartBody(session, id, imageSize, xmlSize);
        const Got g = PostJSON("/api/v2/printable_products/start_upload/" + id, body.get());
        EXPECT_EQ(g.status, 200) << g.body;
        Json reply = Parse(g.body);
        json_t* files = json_object_get(reply.get(), "files");
        auto info = [&](const char* kind) { return json_object_get(json_object_get(files, kind), "upload_info"); };
        return Urls{Str(info("image"), "chunk_upload_url"), Str(info("image"), "finish_file_url"),
                    Str(info("metadata_file"), "chunk_upload_url"), Str(info("metadata_file"), "finish_file_url")};
    }

    // chunkNumber counts from 0 and flowChunkNumber counts from 1, so flow defaults to n + 1. A
    // nonzero flow overrides it to produce a mismatch.
    Got SendChunk(const std::string& url, const std::string& session, uint64_t n, const std::string& bytes,
                  const std::string& type = "application/octet-stream", uint64_t flow = 0) {
        return Do(Send{"POST",
                       url + "?" + Signed(session) + "&chunkNumber=" + std::to_string(n) +
                           "&flowChunkNumber=" + std::to_string(flow ? flow : n + 1),
                       bytes,
                       {"Accept: application/json", "Content-Type: " + type, "charsets: utf-8"}});
    }

    Got Finish(const std::string& url, const std::string& session) {
        // The signed fields go in the form body, not in the query.
        return Do(Send{"POST", url, Signed(session), {"Accept: application/json"}});
    }

    // Sends every chunk of the bytes in order.
    void UploadAll(const std::string& url, const std::string& session, const std::string& bytes) {
        // The loop runs while n * kChunk is inside the bytes. A file of kChunk + 1 bytes sends
        // chunk 0 of 5 MiB and chunk 1 of one byte, with substr clamping the last chunk, and empty
        // bytes send nothing.
        for (uint64_t n = 0; n * kChunk < bytes.size(); ++n) {
            const Got g = SendChunk(url, session, n, bytes.substr(n * kChunk, kChunk));
            // This ASSERT only returns from UploadAll, so callers wrap the call in
            // ASSERT_NO_FATAL_FAILURE to stop the test.
            ASSERT_EQ(g.status, 200) << n << " " << g.body;
        }
    }

    Got Status(const std::string& session, const std::string& id, int64_t sigOffset = 0) {
        // sigOffset ages or advances only the signature, to probe how long the status accepts a
        // repeated one.
        return Get("/api/v2/printable_products/status/" + id + "?" + Signed(session, sigOffset));
    }

    std::vector<std::string> Wire() {
        // Copies the record of wall-art requests while holding the service's mutex.
        auto& st = printservice::WallArtService(Service());
        std::lock_guard<std::mutex> lock(st.mutex);
        return st.wire;
    }

    // Reads, changes and writes back, so fields the change leaves alone keep their values.
    void Settings(const std::function<void(printservice::WallArtServiceSettings&)>& change) {
        auto s = printservice::GetWallArtServiceSettings(Service());
        change(s);
        printservice::SetWallArtServiceSettings(Service(), s);
    }

    testsupport::TempHome fHome;
    printservice::testing::StandIn fStandIn;
    // fNow is set to the real time in SetUp, and the service's clock reads it through the lambda
    // installed there.
    std::atomic<int64_t> fNow{0};
    std::string fKey;
    // A made-up JPEG with the pixels of acrylic_gloss portrait_16x20 at 150 ppi.
    const std::string kJPEG = printservice::wallart::JPEGHeadWithPixelSize(2438, 3038) + std::string(200, 'j');
    // A minimal XML report that the status check accepts as XML.
    const std::string kXML = "<?xml version=\"1.0\"?>\n<preflight/>\n";
};

// --- Feed and data archive ---------------------------------------------------------------------

TEST_F(WallArtTest, FeedAnnouncesTheWallArtVersionInstallerAndArchive) {
    const Got g = Do(Send{"GET", fStandIn.WallArtFeedUrl(), {}, {}});
    ASSERT_EQ(g.status, 200);
    EXPECT_NE(g.body.find("<TolvaIndesign>"), std::string::npos);
    // The platform name must match exactly, including the spaces around it.
    EXPECT_NE(g.body.find("<Platform name=\" Win CC19 \">"), std::string::npos);
    EXPECT_NE(g.body.find("<PluginVersion>1.0.5.0d" + Service().WallArtDataVersion() + "</PluginVersion>"),
              std::string::npos);
    EXPECT_NE(g.body.find("<en>" + fStandIn.WallArtDataArchiveUrl() + "</en>"), std::string::npos);
    EXPECT_NE(g.body.find("/en/Panelcraft_Setup.exe</en>"), std::string::npos);
    // The wall-art feed must not mention the book installer's name.
    EXPECT_EQ(g.body.find("Leafcraft"), std::string::npos);
    // The installer it names is served; the book feed is a different file.
    EXPECT_EQ(Get("/downloads/fr/Panelcraft_Setup.exe").status, 200);
    // The two feeds are different documents.
    EXPECT_NE(Do(Send{"GET", fStandIn.FeedUrl(), {}, {}}).body, g.body);

    // Its settings and switches are its own.
    auto f = Service().WallArtFeed();
    f.withAlt = true;
    f.endOfLife = true;
    Service().SetWallArtFeed(f);
    // This switch is set on the book feed's name, and the wall-art feed below still answers 200.
    Service().SetMisbehaviour("feed", {.status = 500});
    const Got shaped = Do(Send{"GET", fStandIn.WallArtFeedUrl(), {}, {}});
    EXPECT_EQ(shaped.status, 200);
    EXPECT_NE(shaped.body.find("<DownloadUrlsAlt>"), std::string::npos);
    EXPECT_NE(shaped.body.find("Panelcraft has reached its end of life"), std::string::npos);
    // The alternative URLs stay out of the book feed, whose settings were not touched.
    EXPECT_EQ(Do(Send{"GET", fStandIn.FeedUrl(), {}, {}}).body.find("<DownloadUrlsAlt>"), std::string::npos);
    // One JSON document sets both the feed version and a one-time 404 switch under the
    // wallart_feed name.
    ASSERT_TRUE(Service().ApplyConfigJSON(R"({"wallart_feed": {"plugin_version": "1.0.6.0d3"},
                                              "misbehave": {"wallart_feed": {"status": 404, "times": 1}}})"));
    EXPECT_EQ(Do(Send{"GET", fStandIn.WallArtFeedUrl(), {}, {}}).status, 404);
    // The switch used up its one time, so the second request gets the new version.
    EXPECT_NE(Do(Send{"GET", fStandIn.WallArtFeedUrl(), {}, {}}).body.find("<PluginVersion>1.0.6.0d3<"),
              std::string::npos);
}

TEST(WallArtArchive, HoldsTheDataFilesAtTheTopWithTheCAAndSignedScripts) {
    const std::string dir = PGX_STANDIN_DOWNLOADS_DIR;
    // The archive exists only when a wall-art data folder was packed, so without it the test is
    // skipped.
    if (!std::filesystem::exists(dir + "/Tolva_Wall_Art_Data.zip")) GTEST_SKIP() << "no wall-art data folder to pack";
    int err = 0;
    zip_t* za = zip_open((dir + "/Tolva_Wall_Art_Data.zip").c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr);
    auto entry = [&](const std::string& name) {
        std::string out;
        zip_stat_t st;
        if (zip_stat(za, name.c_str(), 0, &st) != 0) return out;
        zip_file_t* f = zip_fopen(za, name.c_str(), 0);
        out.resize(st.size);
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
        return out;
    };
    // Paths start at the archive root, so the CA sits at Resources/cacert.pem.
    EXPECT_EQ(entry("Resources/cacert.pem"), testsupport::ReadFile(PGX_STANDIN_CA_FILE));
    EXPECT_FALSE(entry("version_wa.txt").empty());
    printservice::Signer signer;
    ASSERT_TRUE(signer.Load(PGX_STANDIN_SIGNING_KEY_FILE));
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        const std::string name = zip_get_name(za, i, 0);
        // rfind at position 0 tests for a prefix, so no entry may start with Tolva.
        EXPECT_NE(name.rfind("Tolva", 0), 0u) << name;  // no folder above the data files
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jsx") == 0) {
            EXPECT_EQ(entry(name + "_unlock"), signer.CompanionFor(entry(name))) << name;
        }
    }
    zip_close(za);
    // The archive's own companion is checked against the signer as well.
    EXPECT_EQ(testsupport::ReadFile(dir + "/Tolva_Wall_Art_Data.zip_unlock"),
              signer.CompanionFor(testsupport::ReadFile(dir + "/Tolva_Wall_Art_Data.zip")));
}

// Any folder packs either way: under a top folder (the book's layout) or with its files at the
// top (the wall-art layout), with the CA, signed scripts, the version and its own companion.
TEST(DataPacking, PacksAFolderWithOrWithoutATopFolder) {
    testsupport::TempHome home;
    const auto source = home.Root() / "source";
    // The source version file has a leading space and a CRLF, and the tool must write just 7.
    testsupport::WriteFile(source / "version_wa.txt", " 7\r\n");
    testsupport::WriteFile(source / "scr.jsx", "app.x = 1;");
    testsupport::WriteFile(source / "Locales" / "enUS" / "UI" / "names.txt", "a\tb\n");
    printservice::Signer signer;
    ASSERT_TRUE(signer.Load(PGX_STANDIN_SIGNING_KEY_FILE));
    struct Row {
        const char* top;
        std::string prefix;
    };
    // "-" asks for no top folder and gives an empty prefix, while "Some Data" puts every entry
    // under that folder.
    for (const Row& r : {Row{"-", ""}, Row{"Some Data", "Some Data/"}}) {
        SCOPED_TRACE(r.top);
        const auto out = home.Root() / "out";
        // The output folder is removed each round, so a file from the first packing cannot satisfy
        // the second.
        std::filesystem::remove_all(out);
        // The arguments in order are the source, output, signing key, CA file, archive name, top
        // folder, the version file in the source and the version file to write. Each path is
        // single-quoted for the shell.
        const std::string cmd = std::string("'") + PGX_PACK_DATA_EXE + "' '" + source.string() + "' '" + out.string() +
                                "' '" + PGX_STANDIN_SIGNING_KEY_FILE + "' '" + PGX_STANDIN_CA_FILE + "' Some.zip '" +
                                r.top + "' version_wa.txt some-version.txt";
        // std::system returns 0 when the shell ran the tool and the tool exited with 0.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        EXPECT_EQ(testsupport::ReadFile(out / "some-version.txt"), "7");
        const std::string zipBytes = testsupport::ReadFile(out / "Some.zip");
        EXPECT_EQ(testsupport::ReadFile(out / "Some.zip_unlock"), signer.CompanionFor(zipBytes));
        int err = 0;
        zip_t* za = zip_open((out / "Some.zip").c_str(), ZIP_RDONLY, &err);
        ASSERT_NE(za, nullptr);
        std::set<std::string> names;
        for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names.insert(zip_get_name(za, i, 0));
        zip_close(za);
        // The archive must hold the source files plus the CA under Resources and the script's
        // companion.
        for (const std::string& n : {std::string("scr.jsx"), std::string("scr.jsx_unlock"), std::string("version_wa.txt"),
                                     std::string("Resources/cacert.pem"), std::string("Locales/enUS/UI/names.txt")}) {
            EXPECT_EQ(names.count(r.prefix + n), 1u) << n;
        }
        // Every entry must start with the prefix, which always holds for the empty prefix.
        for (const std::string& n : names) EXPECT_EQ(n.rfind(r.prefix, 0), 0u) << n;
    }
    // The source folder is left as it was.
    EXPECT_FALSE(std::filesystem::exists(source / "scr.jsx_unlock"));
}

// --- Sizes and prices ----------------------------------------------------------------------

TEST_F(WallArtTest, SizesHaveTheDimensionShapeAndEveryOneHasAPriceInEachCurrency) {
    // The request is answered without any key or session.
    const Got g = Get("/printableProduct/sizes");
    ASSERT_EQ(g.status, 200);
    Json dims = Parse(g.body);
    json_t* list = json_object_get(dims.get(), "photo_print_sizes");
    ASSERT_TRUE(json_is_array(list)) << g.body;
    std::set<std::string> pairs, materials, orientations;
    size_t i;
    json_t* e;
    json_array_foreach(list, i, e) {
        const std::string material = Str(e, "finish_type"), size = Str(e, "printable_product_dimension");
        // These four members must be integers before they are compared.
        for (const char* key : {"bleed", "rendered_width", "rendered_height", "safe_area"}) {
            ASSERT_TRUE(json_is_integer(json_object_get(e, key))) << key << " of " << size;
        }
        const json_int_t bleed = json_integer_value(json_object_get(e, "bleed"));
        // The rendered width must exceed both bleeds plus 72.
        EXPECT_GT(json_integer_value(json_object_get(e, "rendered_width")), 2 * bleed + 72) << size;
        // Records one entry per material and shape named in the size.
        for (const char* o : {"portrait", "landscape", "square"}) {
            if (size.find(o) != std::string::npos) orientations.insert(material + o);
        }
        // insert reports false for a pair already seen, which flags a repeated material and size.
        EXPECT_TRUE(pairs.insert(material + "/" + size).second) << "repeated " << material << " " << size;
        materials.insert(material);
    }
    EXPECT_GE(materials.size(), 3u);
    // Three shapes per material means, for example, that 3 materials need 9 entries.
    EXPECT_EQ(orientations.size(), materials.size() * 3);  // every material in all three shapes

    // Keyed by material and size joined without a separator. It is filled in the AUD round and
    // read in the USD round.
    std::map<std::string, std::string> firstPrice;
    // AUD comes first in this list, so firstPrice is complete before the USD round compares
    // against it.
    for (const char* currency : {"AUD", "CAD", "EUR", "GBP", "USD"}) {
        SCOPED_TRACE(currency);
        const Got p = Get(std::string("/api/v2/printable_product_prices?currency_id=") + currency +
                          "&locale=en_US&quantity=1&price_option=total_price");
        ASSERT_EQ(p.status, 200);
        Json prices = Parse(p.body);
        json_t* root = json_object_get(prices.get(), "photo_prints");
        ASSERT_TRUE(json_is_object(root));
        size_t count = 0;
        const char* material;
        json_t* sizes;
        json_object_foreach(root, material, sizes) {
            const char* size;
            json_t* price;
            json_object_foreach(sizes, size, price) {
                ASSERT_TRUE(json_is_string(price)) << material << " " << size;
                const std::string text = json_string_value(price);
                // The third character from the end must be the dot, as in "45.00", so a value with
                // one decimal or a comma fails.
                EXPECT_EQ(text[text.size() - 3], '.') << text;  // two decimals
                // Each priced pair must exist in the size list.
                EXPECT_EQ(pairs.count(std::string(material) + "/" + size), 1u) << material << " " << size;
                ++count;
                if (std::string(currency) == "AUD") firstPrice[std::string(material) + size] = text;
                if (std::string(currency) == "USD") {
                    // A USD price equal to the AUD price of the same pair counts as a failure.
                    EXPECT_NE(firstPrice[std::string(material) + size], text);
                }
            }
        }
        // Together with the check above and unique object keys, equal counts mean every size is
        // priced exactly once in each currency.
        EXPECT_EQ(count, pairs.size());
    }
}

TEST_F(WallArtTest, PricesRefuseUnknownCurrenciesAndSwitchesApply) {
    const std::string ok = "/api/v2/printable_product_prices?currency_id=EUR&locale=N/A&quantity=1&price_option=total_price";
    const std::string good = Get(ok).body;
    struct Row {
        const char* name;
        std::string path;
        const char* endpoint;
        Misbehaviour m;
        long status;
        bool parses;
    };
    // An empty endpoint means no switch. Those rows check the refusal of an unknown or missing
    // currency, whose error replies still parse as JSON.
    const std::vector<Row> rows = {
        {"unknown currency", "/api/v2/printable_product_prices?currency_id=JPY&locale=en_US", "", {}, 422, true},
        {"no currency", "/api/v2/printable_product_prices?locale=en_US", "", {}, 422, true},
        {"refused", ok, "wallart_prices", {.status = 503}, 503, true},
        {"malformed", ok, "wallart_prices", {.malformedBody = true}, 200, false},
        {"empty", ok, "wallart_prices", {.emptyBody = true}, 200, false},
        {"slow", ok, "wallart_prices", {.delayMs = 50}, 200, true},
        {"sizes refused", "/printableProduct/sizes", "wallart_sizes", {.status = 500}, 500, true},
        {"sizes malformed", "/printableProduct/sizes", "wallart_sizes", {.malformedBody = true}, 200, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // *r.endpoint is false for the empty name, so rows without a switch leave the service
        // alone.
        if (*r.endpoint) Service().SetMisbehaviour(r.endpoint, r.m);
        const Got g = Get(r.path);
        EXPECT_EQ(g.status, r.status);
        EXPECT_EQ(Parse(g.body) != nullptr, r.parses) << g.body;
        // The switch is cleared after each row, so the next row starts unswitched.
        Service().ClearMisbehaviour();
    }
    // After clearing, the reply matches the one from before any switch.
    EXPECT_EQ(Get(ok).body, good);
    // rawPrices is served verbatim, even with a number where a price string would be.
    Settings([](auto& s) { s.rawPrices = R"({"photo_prints": {"acrylic_gloss": {"square_12x12": 7}}})"; });
    EXPECT_EQ(Get(ok).body, R"({"photo_prints": {"acrylic_gloss": {"square_12x12": 7}}})");
}

// --- Log-in clock --------------------------------------------------------------------------

TEST_F(WallArtTest, LogInAcceptsSignaturesWithinFourSecondsAndShowsItsClock) {
    struct Row {
        int64_t clientOffset;  // the client's clock against the service's
        bool session;
    };
    // Offsets of 4 seconds either way still log in, and 5 seconds either way do not.
    for (const Row& r : {Row{0, true}, Row{4, true}, Row{-4, true}, Row{5, false}, Row{-5, false}}) {
        SCOPED_TRACE(r.clientOffset);
        const Got g = LogIn(r.clientOffset);
        // A refused log-in still answers 200.
        EXPECT_EQ(g.status, 200);
        EXPECT_EQ(g.body.find("<id>") != std::string::npos, r.session) << g.body;
        if (!r.session) {
            EXPECT_EQ(g.body.find("<error"), std::string::npos);  // neither session nor error
        }
    }
    // The Date header tells the service clock, so a skewed client can measure the difference.
    fNow -= 3600;
    const Got g = LogIn(0);
    const size_t at = g.headers.find("Date: ");
    ASSERT_NE(at, std::string::npos);
    // The Date value runs from after "Date: " (six characters) to the next CRLF, and it must equal
    // the service clock to the second.
    EXPECT_EQ(curl_getdate(g.headers.substr(at + 6, g.headers.find("\r\n", at) - at - 6).c_str(), nullptr), fNow.load());
}

// --- Upload IDs and start upload -------------------------------------------------------------

TEST_F(WallArtTest, UploadRoadFromIDsToTheProductPage) {
    const std::string session = Session();
    const std::string id = NewPiece(session);
    const std::string image = kJPEG + std::string(kChunk + 1 - kJPEG.size(), 'x');  // two chunks, the last of one byte
    const Urls urls = Start(session, id, image.size(), kXML.size());
    for (const std::string& u : {urls.imageChunk, urls.imageFinish, urls.xmlChunk, urls.xmlFinish}) {
        EXPECT_EQ(u.rfind(fStandIn.Url() + "/", 0), 0u) << u;
        EXPECT_EQ(u.find('?'), std::string::npos) << u;  // the client adds the query
    }
    // The first poll after both files are finished answers processing, and the next poll gives the
    // final status.
    Settings([](auto& s) { s.pollsBeforeFinal = 1; });
    // Before the files are finished the status says work is in progress.
    Json early = Parse(Status(session, id).body);
    EXPECT_EQ(Str(early.get(), "status"), "processing");
    EXPECT_EQ(Str(early.get(), "printable_product_url"), "");

    ASSERT_NO_FATAL_FAILURE(UploadAll(urls.imageChunk, session, image));
    EXPECT_EQ(Finish(urls.imageFinish, session).status, 200);
    ASSERT_NO_FATAL_FAILURE(UploadAll(urls.xmlChunk, session, kXML));
    EXPECT_EQ(Finish(urls.xmlFinish, session).status, 200);
    Json processing = Parse(Status(session, id).body);
    EXPECT_EQ(Str(processing.get(), "status"), "processing");
    Json done = Parse(Status(session, id).body);
    EXPECT_EQ(Str(done.get(), "status"), "success");
    EXPECT_EQ(Str(done.get(), "printable_product_url"), fStandIn.Url() + "/printable_products/" + id);
    // Requests are logged by kind in arrival order, with chunks listed by file and number. Here
    // that is the IDs, the start, the early poll, two image chunks, the finish, one XML chunk, its
    // finish and two polls.
    EXPECT_EQ(Wire(), (std::vector<std::string>{"ids", "start", "status", "chunk image 0", "chunk image 1", "finish image",
                                                "chunk metadata_file 0", "finish metadata_file", "status", "status"}));
}

TEST_F(WallArtTest, UploadIDsAndStartUploadRefuseWhatDoesNotFit) {
    const std::string session = Session();
    struct IDsRow {
        const char* name;
        std::function<void(json_t*)> change;
        long status;
    };
    // Each row changes one member of an otherwise complete acrylic body and expects 401 for
    // identity or 422 for content.
    const std::vector<IDsRow> idsRows = {
        {"wrong api key", [](json_t* b) { json_object_set_new(b, "api_key", json_string("nope")); }, 401},
        {"unknown session", [](json_t* b) { json_object_set_new(b, "session_id", json_string("sess-x")); }, 401},
        {"no title", [](json_t* b) { json_object_del(b, "title"); }, 422},
        {"title not a string", [](json_t* b) { json_object_set_new(b, "title", json_integer(3)); }, 422},
        {"unknown material", [](json_t* b) { json_object_set_new(b, "finish_type", json_string("wood")); }, 422},
        {"size not made in metal",
         [](json_t* b) {
             json_object_set_new(b, "finish_type", json_string("metal_gloss"));
             json_object_set_new(b, "printable_product_type", json_string("metal_print"));
             // These four changes turn the body into a metal one, and the row expects 422 for the
             // size portrait_24x36.
             json_object_set_new(b, "paper_base_type", json_string(""));
             json_object_set_new(b, "printable_product_dimension", json_string("portrait_24x36"));
         },
         422},
        {"canvas hardware on acrylic", [](json_t* b) { json_object_set_new(b, "hanging_hardware_type", json_string("cable")); }, 422},
        {"empty corner on acrylic", [](json_t* b) { json_object_set_new(b, "corner_type", json_string("")); }, 422},
    };
    for (const IDsRow& r : idsRows) {
        SCOPED_TRACE(r.name);
        Json body = IDsBody(session, "acrylic_gloss", "portrait_16x20");
        r.change(body.get());
        const Got g = PostJSON("/api/v2/printable_products.json", body.get());
        EXPECT_EQ(g.status, r.status) << g.body;
        // Every refusal carries its message as a string member named error.
        EXPECT_TRUE(json_is_string(json_object_get(Parse(g.body).get(), "error"))) << g.body;
    }
    // Each material's own attributes are accepted.
    for (const char* m : {"acrylic_gloss", "metal_gloss", "canvas_matte"}) EXPECT_FALSE(NewPiece(session, m, "square_12x12").empty()) << m;

    const std::string id = NewPiece(session);
    struct StartRow {
        const char* name;
        std::string path;
        std::function<void(json_t*)> change;
        long status;
    };
    const std::string start = "/api/v2/printable_products/start_upload/";
    // Each row starts from a complete body for the fresh piece and breaks one thing in the path or
    // the body. qb-none names no piece, so it gets 404.
    const std::vector<StartRow> startRows = {
        {"unknown piece", start + "qb-none", [](json_t* b) { json_object_set_new(b, "id", json_string("qb-none")); }, 404},
        {"id differs from the address", start + id, [](json_t* b) { json_object_set_new(b, "id", json_string("qb-other")); }, 422},
        {"product of another size", start + id,
         [](json_t* b) { json_object_set_new(b, "product_id", json_string("wallart-acrylic_gloss-square_12x12")); }, 422},
        {"empty image", start + id,
         [](json_t* b) { json_object_set_new(json_object_get(json_object_get(b, "files"), "image"), "size", json_integer(0)); }, 422},
        {"size as text", start + id,
         [](json_t* b) { json_object_set_new(json_object_get(json_object_get(b, "files"), "image"), "size", json_string("9")); }, 422},
        {"image not a .jpg", start + id,
         [](json_t* b) { json_object_set_new(json_object_get(json_object_get(b, "files"), "image"), "filename", json_string("a.png")); }, 422},
        {"metadata without media type", start + id,
         [](json_t* b) { json_object_del(json_object_get(json_object_get(b, "files"), "metadata_file"), "media_type"); }, 422},
        {"no metadata file", start + id, [](json_t* b) { json_object_del(json_object_get(b, "files"), "metadata_file"); }, 422},
        {"unknown session", start + id, [](json_t* b) { json_object_set_new(b, "session_id", json_string("x")); }, 401},
    };
    for (const StartRow& r : startRows) {
        SCOPED_TRACE(r.name);
        Json body = StartBody(session, id, 100, 100);
        r.change(body.get());
        EXPECT_EQ(PostJSON(r.path, body.get()).status, r.status);
    }
    // A complete start succeeds once, and sending the same announcement again is a conflict.
    Start(session, id, 100, 100);
    Json again = StartBody(session, id, 100, 100);
    EXPECT_EQ(PostJSON(start + id, again.get()).status, 409);  // announced once only
}

// --- Chunks and finalize -------------------------------------------------------------------------

TEST_F(WallArtTest, ChunksComeSignedInOrderAndWithTheirExactSize) {
    const std::string session = Session();
    const std::string id = NewPiece(session);
    const std::string image = kJPEG + std::string(2 * kChunk + 10 - kJPEG.size(), 'x');  // chunks of 5 MiB, 5 MiB, 10
    const Urls urls = Start(session, id, image.size(), kXML.size());
    // c0 is the first full 5 MiB chunk and c2 is the last 10 bytes.
    const std::string c0 = image.substr(0, kChunk), c2 = image.substr(2 * kChunk);
    struct Row {
        const char* name;
        std::function<Got()> send;
        long status;
    };
    // Rows run in order against one file, and the 200 rows move it on, so each answer depends on
    // the rows above. A finish before any chunk is 422 and chunk 1 before chunk 0 is 409. A chunk
    // other than the last must be exactly kChunk bytes, and any content type but octet-stream gets
    // 415. flowChunkNumber must be chunkNumber + 1, and resending an accepted chunk answers 200
    // again. The last chunk must be exactly the remaining 10 bytes, chunk 3 lies past the file,
    // and a finished file takes no more chunks.
    const std::vector<Row> rows = {
        {"finish before the chunks", [&] { return Finish(urls.imageFinish, session); }, 422},
        {"second chunk first", [&] { return SendChunk(urls.imageChunk, session, 1, c0); }, 409},
        {"short first chunk", [&] { return SendChunk(urls.imageChunk, session, 0, c0.substr(1)); }, 422},
        {"wrong content type", [&] { return SendChunk(urls.imageChunk, session, 0, c0, "application/json"); }, 415},
        {"flow number not n+1", [&] { return SendChunk(urls.imageChunk, session, 0, c0, "application/octet-stream", 3); }, 422},
        {"old signature",
         [&] {
             // Signed 301 seconds before the service clock, which is refused as too old.
             return Do(Send{"POST", urls.imageChunk + "?" + Signed(session, -301) + "&chunkNumber=0&flowChunkNumber=1", c0,
                            {"Content-Type: application/octet-stream"}});
         },
         401},
        {"signature from the future",
         [&] {
             // Signed 5 seconds ahead of the service clock, which is refused.
             return Do(Send{"POST", urls.imageChunk + "?" + Signed(session, 5) + "&chunkNumber=0&flowChunkNumber=1", c0,
                            {"Content-Type: application/octet-stream"}});
         },
         401},
        {"first chunk", [&] { return SendChunk(urls.imageChunk, session, 0, c0); }, 200},
        {"first chunk again (lost answer)", [&] { return SendChunk(urls.imageChunk, session, 0, c0); }, 200},
        {"third before second", [&] { return SendChunk(urls.imageChunk, session, 2, c2); }, 409},
        {"second chunk", [&] { return SendChunk(urls.imageChunk, session, 1, image.substr(kChunk, kChunk)); }, 200},
        {"last chunk too long", [&] { return SendChunk(urls.imageChunk, session, 2, c2 + "x"); }, 422},
        {"beyond the file", [&] { return SendChunk(urls.imageChunk, session, 3, "x"); }, 422},
        {"finish with a bad signature",
         [&] { return Do(Send{"POST", urls.imageFinish, "session_id=" + session + "&api_key=" + fKey + "&sig=0", {}}); }, 401},
        {"last chunk", [&] { return SendChunk(urls.imageChunk, session, 2, c2); }, 200},
        {"finish", [&] { return Finish(urls.imageFinish, session); }, 200},
        {"chunk after finish", [&] { return SendChunk(urls.imageChunk, session, 2, c2); }, 409},
        {"unknown file", [&] { return SendChunk(fStandIn.Url() + "/api/v2/printable_products/upload/wf-none/chunk", session, 0, "x"); }, 404},
    };
    for (const Row& r : rows) {
        const Got g = r.send();
        EXPECT_EQ(g.status, r.status) << r.name << ": " << g.body;
    }
}

TEST_F(WallArtTest, BusyChunksAreAnsweredForASecondSendAndSwitchesApply) {
    const std::string session = Session();
    const std::string id = NewPiece(session);
    const Urls urls = Start(session, id, kJPEG.size(), kXML.size());
    // busyChunks = 2 answers the next two chunk requests with 503 without storing them.
    Settings([](auto& s) { s.busyChunks = 2; });
    EXPECT_EQ(SendChunk(urls.imageChunk, session, 0, kJPEG).status, 503);
    EXPECT_EQ(SendChunk(urls.imageChunk, session, 0, kJPEG).status, 503);
    EXPECT_EQ(SendChunk(urls.imageChunk, session, 0, kJPEG).status, 200);
    EXPECT_EQ(Wire().back(), "chunk image 0");  // busy answers stored nothing

    // From here on, chunks and finishes answer 202 instead of 200.
    Settings([](auto& s) { s.accepted202 = true; });
    EXPECT_EQ(SendChunk(urls.xmlChunk, session, 0, kXML).status, 202);
    // With times = 1 only the first finish gets 500, and the retry gets the 202 that accepted202
    // gives.
    Service().SetMisbehaviour("wallart_finish", {.status = 500, .times = 1});
    EXPECT_EQ(Finish(urls.xmlFinish, session).status, 500);
    EXPECT_EQ(Finish(urls.xmlFinish, session).status, 202);
    // closeAfter 0 drops the connection without a reply byte, so curl returns a transfer error.
    Service().SetMisbehaviour("wallart_chunk", {.closeAfter = 0});
    EXPECT_NE(SendChunk(urls.imageChunk, session, 0, kJPEG).code, CURLE_OK);
    // Three image chunks, one XML chunk and the dropped one make five, so busy and dropped
    // requests are counted too.
    EXPECT_EQ(Service().RequestCount("wallart_chunk"), 5);
}

// --- Status ----------------------------------------------------------------------------------------

TEST_F(WallArtTest, StatusEndsAsSwitchedAndChecksTheFiles) {
    const std::string session = Session();
    struct Row {
        const char* name;
        std::string finalStatus;
        std::string image;
        std::string xml;
        bool http;
        std::string status;
        bool url;
        // How the page address appears: as text by default, left out, or as a number.
        printservice::PageAddressForm form = printservice::PageAddressForm::kText;
    };
    using Form = printservice::PageAddressForm;
    // A final status of success is not enough on its own. A GIF header instead of a JPEG, or a
    // report that is not XML, turns the result invalid, and only success carries a page address.
    const std::vector<Row> rows = {
        {"success", "success", kJPEG, kXML, false, "success", true},
        {"success on an http page", "success", kJPEG, kXML, true, "success", true},
        {"failure", "failure", kJPEG, kXML, false, "failure", false},
        {"invalid", "invalid", kJPEG, kXML, false, "invalid", false},
        {"image is no JPEG", "success", "GIF89a" + std::string(50, 'g'), kXML, false, "invalid", false},
        {"report is no XML", "success", kJPEG, "not xml", false, "invalid", false},
        {"success, page address left out", "success", kJPEG, kXML, false, "success", false, Form::kOmitted},
        {"failure, page address a number", "failure", kJPEG, kXML, false, "failure", false, Form::kNumber},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Settings([&](auto& s) {
            // With no polls before the final status, the first status after both finishes is
            // final.
            s.pollsBeforeFinal = 0;
            s.finalStatus = r.finalStatus;
            s.productURLIsHttp = r.http;
            s.productURLForm = r.form;
        });
        // Each row gets a fresh piece, so uploads from earlier rows do not carry over.
        const std::string id = NewPiece(session);
        const Urls urls = Start(session, id, r.image.size(), r.xml.size());
        ASSERT_NO_FATAL_FAILURE(UploadAll(urls.imageChunk, session, r.image));
        ASSERT_EQ(Finish(urls.imageFinish, session).status, 200);
        ASSERT_NO_FATAL_FAILURE(UploadAll(urls.xmlChunk, session, r.xml));
        ASSERT_EQ(Finish(urls.xmlFinish, session).status, 200);
        Json reply = Parse(Status(session, id).body);
        EXPECT_EQ(Str(reply.get(), "status"), r.status);
        json_t* member = json_object_get(reply.get(), "printable_product_url");
        // kOmitted leaves the member out and kNumber writes an integer, so only kText gives the
        // string checked below.
        EXPECT_EQ(member == nullptr, r.form == Form::kOmitted);
        EXPECT_EQ(json_is_integer(member), r.form == Form::kNumber);
        const std::string url = json_is_string(member) ? json_string_value(member) : "";
        EXPECT_EQ(!url.empty(), r.url) << url;
        if (r.url) {
            EXPECT_EQ(url.rfind(r.http ? "http://127.0.0.1:" : "https://127.0.0.1:", 0), 0u) << url;
        }
    }

    // Refusals: the poll repeats one signature for a while, but not for ever.
    const std::string id = NewPiece(session);
    // A poll signed 290 seconds ago is still accepted and one signed 301 seconds ago is refused,
    // far beyond the four seconds that log-in allows.
    EXPECT_EQ(Status(session, id, -290).status, 200);
    EXPECT_EQ(Status(session, id, -301).status, 401);
    EXPECT_EQ(Status("sess-unknown", id).status, 401);
    // A known session with an unknown piece gets 404.
    EXPECT_EQ(Status(session, "qb-none").status, 404);
    Service().SetMisbehaviour("wallart_status", {.malformedBody = true});
    // The malformed switch yields a body that does not parse.
    EXPECT_EQ(Parse(Status(session, id).body), nullptr);
    Service().ClearMisbehaviour();
    // rawStatus is served verbatim, here with a number as the page address.
    Settings([](auto& s) { s.rawStatus = R"({"status": "success", "printable_product_url": 7})"; });
    EXPECT_EQ(Status(session, id).body, R"({"status": "success", "printable_product_url": 7})");
}

// The image check: the JPEG's pixels must have the print's proportions (bleed included) and at
// least 90 ppi over it; what was read and why an image was refused stay with the piece.
TEST_F(WallArtTest, StatusChecksTheImagePixelsAgainstThePrint) {
    const std::string session = Session();
    // acrylic_gloss portrait_16x20: 1152 x 1440 pt trimmed, 9 pt bleed: 1170 x 1458 pt.
    struct Row {
        const char* name;
        std::string head;
        std::string status;
        // The pixel size the service must record for the piece, which is 0 when the head gives no
        // readable size.
        uint32_t width, height;
        std::string refusal;  // a part of it
    };
    // At 150 ppi, 1170 pt is 1170 / 72 * 150 = 2437.5 px and 1458 pt is 3037.5 px, hence 2438 x
    // 3038. At 90 ppi the same sums give 1462.5 and 1822.5, hence 1463 x 1823. 1446 px over 1170
    // pt is about 88.99 ppi, shown as 88. 2450 / 3038 = 0.806 and 2400 / 3000 = 0.8 both lie
    // within 1 % of 1170 / 1458 = 0.802. A square at 1.0 and a landscape at about 1.25 do not.
    const std::vector<Row> rows = {
        {"150 ppi", printservice::wallart::JPEGHeadWithPixelSize(2438, 3038), "success", 2438, 3038, ""},
        {"exactly 90 ppi", printservice::wallart::JPEGHeadWithPixelSize(1463, 1823), "success", 1463, 1823, ""},
        {"proportions within 1 %", printservice::wallart::JPEGHeadWithPixelSize(2450, 3038), "success", 2450, 3038, ""},
        {"88 ppi", printservice::wallart::JPEGHeadWithPixelSize(1446, 1802), "invalid", 1446, 1802, "88 ppi over 1170 x 1458 pt; at least 90"},
        {"the trimmed size's proportions are within 1 %",
         printservice::wallart::JPEGHeadWithPixelSize(2400, 3000), "success", 2400, 3000, ""},
        {"landscape image for a portrait print", printservice::wallart::JPEGHeadWithPixelSize(3038, 2438), "invalid",
         3038, 2438, "proportions of 1170 x 1458 pt"},
        {"square image", printservice::wallart::JPEGHeadWithPixelSize(3000, 3000), "invalid", 3000, 3000,
         "proportions"},
        {"no frame header before the image data", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), "invalid", 0, 0,
         "no JPEG with a readable pixel size"},
        {"a marker segment before the frame",
         std::string("\xFF\xD8\xFF\xE0\x00\x04JF", 8) + printservice::wallart::JPEGHeadWithPixelSize(2438, 3038).substr(2),
         "success", 2438, 3038, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Settings([](auto& s) {
            s.pollsBeforeFinal = 0;
            s.finalStatus = "success";
        });
        // A hundred filler bytes follow the head, so the whole image fits in one chunk.
        const std::string image = r.head + std::string(100, 'j');
        const std::string id = NewPiece(session);
        const Urls urls = Start(session, id, image.size(), kXML.size());
        ASSERT_NO_FATAL_FAILURE(UploadAll(urls.imageChunk, session, image));
        ASSERT_EQ(Finish(urls.imageFinish, session).status, 200);
        ASSERT_NO_FATAL_FAILURE(UploadAll(urls.xmlChunk, session, kXML));
        ASSERT_EQ(Finish(urls.xmlFinish, session).status, 200);
        Json reply = Parse(Status(session, id).body);
        EXPECT_EQ(Str(reply.get(), "status"), r.status);
        // The piece's record is read under the service's mutex, which the lock_guard holds until
        // the end of this iteration.
        auto& st = printservice::WallArtService(Service());
        std::lock_guard<std::mutex> lock(st.mutex);
        const printservice::WallArtPiece& piece = st.pieces[id];
        EXPECT_EQ(piece.imageWidth, r.width);
        EXPECT_EQ(piece.imageHeight, r.height);
        if (r.refusal.empty()) {
            EXPECT_EQ(piece.imageRefusal, "");
        } else {
            EXPECT_NE(piece.imageRefusal.find(r.refusal), std::string::npos) << piece.imageRefusal;
        }
    }
}

// --- Override file -------------------------------------------------------------------------------

TEST_F(WallArtTest, OverrideFilePointsEveryWallArtAddressAtTheStandIn) {
    // The override file is written into the temporary home's desktop folder.
    ASSERT_TRUE(fStandIn.WriteWallArtUrlOverrides(fHome.Desktop()));
    const std::string text = testsupport::ReadFile(fHome.Desktop() / "debug_KVRN_plugin_url_overrides.xml");
    for (const std::string key : {"login_url", "prices_url", "dimensions_url", "tolva_ids_url", "tolva_print_prods_url",
                                  "updates_file_url", "ctevents_url"}) {
        const size_t a = text.find("<" + key + ">");
        ASSERT_NE(a, std::string::npos) << key;
        // The URL runs from just after <key> to the next closing tag, and key.size() + 2 covers
        // the angle brackets.
        const std::string url = text.substr(a + key.size() + 2, text.find("</", a) - a - key.size() - 2);
        EXPECT_EQ(url.rfind(fStandIn.Url(), 0), 0u) << key;
    }
    // The file must contain the sizes path and the wall-art feed URL, each followed directly by a
    // closing tag.
    EXPECT_NE(text.find(fStandIn.Url() + "/printableProduct/sizes<"), std::string::npos);
    EXPECT_NE(text.find(fStandIn.WallArtFeedUrl() + "<"), std::string::npos);
}

}  // namespace
