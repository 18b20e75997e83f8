// The data headers of the wall-art scripts: their exact bytes, and values that reach the
// script unchanged whatever they hold.
#include <gtest/gtest.h>

#include <string>

#include "host/ScriptArgs.h"
#include "host/ScriptEngine.h"
#include "shared/foundation/PGXScriptData.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/PGXWallArtScriptData.h"

namespace {

PGXWallArtTemplateValues TemplateValues() {
    PGXWallArtTemplateValues v;
    v.rootDataPath = "/home/me/.local/share/Panelcraft/Tolva Wall Art Data";
    v.wallArtLocaleName = "Wall art";
    v.wallArtSizeCode = "landscape_35x25";
    v.materialTypeCode = "acrylic_gloss";
    v.localeName = "enUS";
    v.localeArtSizeName = "35 x 25 in (88.9 x 63.5 cm)";
    v.localePaperTypeName = "Acrylic, gloss";
    v.kvrnVersion = "1.0.5.0d3";
    v.pageWidth = 2520;
    v.pageHeight = 1800;
    v.bleed = 18;
    v.safeAreaMargin = 36;
    v.saveAsFilename = "/home/me/Art/Print.indd";
    v.templateID = "4e1f0c9a-0000-4000-8000-000000000001";
    return v;
}

PGXWallArtPreflightValues PreflightValues() {
    PGXWallArtPreflightValues v;
    v.rootDataPath = "/data";
    v.templateFullPath = "/home/me/Art/Sunset.indd";
    v.wallArtTitle = "Sunset";
    v.localeName = "frFR";
    v.pageWidth = 576;
    v.pageHeight = 720;
    v.bleed = 9;
    v.safeAreaMargin = 18;
    v.xmlExportPath = "/tmp/items/u.xml";
    v.jpegExportPath = "/home/me/Art/Tolva JPEGs For Upload/Sunset.jpg";
    v.jpegID = "j-1";
    v.versWallArtPlugin = "1.0.5.0d3";
    v.versOS = "Linux";
    v.versID = "Host v19 Build:1";
    return v;
}

TEST(WallArtScriptDataTest, TemplateHeaderHasTheEntriesInOrderNumbersAndWordsBare) {
    EXPECT_EQ(PGXWallArtTemplateScriptText(TemplateValues()),
              "var gData = { rootDataPath:\"/home/me/.local/share/Panelcraft/Tolva Wall Art Data\",\n"
              " templateType:\"wall_art_photo_print\",\n"
              " wallArtLocaleName:\"Wall art\",\n"
              " wallArtSizeCode:\"landscape_35x25\",\n"
              " materialTypeCode:\"acrylic_gloss\",\n"
              " localeName:\"enUS\",\n"
              " localeArtSizeName:\"35 x 25 in (88.9 x 63.5 cm)\",\n"
              " localePaperTypeName:\"Acrylic, gloss\",\n"
              " kvrnVersion:\"1.0.5.0d3\",\n"
              " pageWidth:2520,\n"
              " pageHeight:1800,\n"
              " bleed:18,\n"
              " safeAreaMargin:36,\n"
              " saveAsFilename:\"/home/me/Art/Print.indd\",\n"
              " templateID:\"4e1f0c9a-0000-4000-8000-000000000001\",\n"
              " openHidden:false,\n"
              " isResizing:false,\n"
              " }; \n\n");
}

TEST(WallArtScriptDataTest, PreflightHeaderEndsWithTheLastEntryAndABraceAlone) {
    EXPECT_EQ(PGXWallArtPreflightScriptText(PreflightValues()),
              "var gData = { rootDataPath:\"/data\",\n"
              " templateFullPath:\"/home/me/Art/Sunset.indd\",\n"
              " wallArtTitle:\"Sunset\",\n"
              " localeName:\"frFR\",\n"
              " pageWidth:576,\n"
              " pageHeight:720,\n"
              " bleed:9,\n"
              " safeAreaMargin:18,\n"
              " minWarningResolution:90,\n"
              " minOKResolution:150,\n"
              " xmlExportPath:\"/tmp/items/u.xml\",\n"
              " jpegExportPath:\"/home/me/Art/Tolva JPEGs For Upload/Sunset.jpg\",\n"
              " jpegID:\"j-1\",\n"
              " versWallArtPlugin:\"1.0.5.0d3\",\n"
              " versOS:\"Linux\",\n"
              " versID:\"Host v19 Build:1\",\n"
              "}");
}

TEST(WallArtScriptDataTest, SizeTextIsTheComboOnlyInUSEnglish) {
    const struct {
        const char* locale;
        bool combo;
    } cases[] = {{"enUS", true}, {"frFR", false}, {"deDE", false}, {"", false}, {"enus", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(PGXWallArtUsesComboSizeText(c.locale), c.combo);
    }
}

// Titles, paths and codes are the user's or the service's: whatever they hold is a value, in
// both headers, and the script reads back exactly what was given.
TEST(WallArtScriptDataTest, HostileValuesReachTheScriptAsTheyWere) {
    // The values cover quotes, backslashes (one at the very end), LF and CRLF line breaks, and
    // non-ASCII UTF-8 bytes. One value would end the quoted value and add a call that sets
    // "hacked" if it were copied in unescaped. The empty string is also included.
    const std::string values[] = {
        "A \"quoted\" title",
        "back\\slash\\",
        "line\nend and\r\nCR",
        "\",evil:app.scriptArgs.set(\"hacked\",\"1\"),x:\"",
        "\xE2\x80\xA8 separators \xE2\x80\xA9 and \xC3\xA9t\xC3\xA9",
        "",
    };
    auto& args = host::ScriptArgs::Instance();
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        // The arguments are cleared for each value, so "hacked" or the earlier a, b and n cannot
        // survive from a previous iteration.
        args.Reset();
        PGXWallArtTemplateValues t = TemplateValues();
        // In the template header the value sits in localeArtSizeName and inside saveAsFilename. In
        // the preflight header it sits in wallArtTitle and templateFullPath.
        t.localeArtSizeName = value;
        t.saveAsFilename = "/art/" + value + ".indd";
        PGXWallArtPreflightValues p = PreflightValues();
        p.wallArtTitle = value;
        p.templateFullPath = "/art/" + value + ".indd";
        // Both headers run through the one script below. It reads the template fields when they
        // are defined and the preflight fields otherwise, so the same four checks cover both
        // layouts.
        for (const std::string& header : {PGXWallArtTemplateScriptText(t), PGXWallArtPreflightScriptText(p)}) {
            args.SetUTF8("Tolva_gData_Panelcraft", header);
            // The script evaluates the header text taken from the script argument, then copies
            // fields back into arguments a, b and n for the checks below. A nonzero return, for
            // example a syntax error caused by badly quoted text, fails here and prints the
            // engine's error text.
            ASSERT_EQ(host::ScriptEngine::Instance().RunUTF8(
                          "var gData; eval(app.scriptArgs.get('Tolva_gData_Panelcraft'));"
                          "app.scriptArgs.set('a', gData.localeArtSizeName !== undefined ? gData.localeArtSizeName"
                          " : gData.wallArtTitle);"
                          "app.scriptArgs.set('b', gData.saveAsFilename !== undefined ? gData.saveAsFilename"
                          " : gData.templateFullPath);"
                          "app.scriptArgs.set('n', String(gData.pageWidth));",
                          "t"),
                      0)
                << host::ScriptEngine::Instance().GetLastErrorText();
            EXPECT_EQ(args.GetUTF8("a"), value);
            EXPECT_EQ(args.GetUTF8("b"), "/art/" + value + ".indd");
            // "hacked" stays undefined only if the value stayed inside its string literal.
            EXPECT_FALSE(args.IsDefinedUTF8("hacked"));
            EXPECT_FALSE(args.GetUTF8("n").empty());
        }
    }
}

TEST(ScriptDataLayoutTest, EachLayoutClosesAsItSays) {
    // Text, Number and Bool each return the builder itself, so the calls chain. Build can be
    // called repeatedly on the same entries with different layouts.
    PGXScriptData d;
    d.Text("a", "x").Number("n", -3).Bool("b", true);
    // A negative number keeps its sign and stays bare.
    EXPECT_EQ(d.Build(PGXScriptData::Layout::kTemplate), "var gData = { a:\"x\",\n n:-3,\n b:true,\n }; \n\n");
    EXPECT_EQ(d.Build(PGXScriptData::Layout::kClosingBrace), "var gData = { a:\"x\",\n n:-3,\n b:true,\n}");
    // kEntryPerLine is the only layout that breaks the line after "{ ". It drops the comma after
    // the last entry and closes with "}; " and two newlines.
    EXPECT_EQ(d.Build(PGXScriptData::Layout::kEntryPerLine), "var gData = { \n a:\"x\",\n n:-3,\n b:true}; \n\n");
}

}  // namespace
