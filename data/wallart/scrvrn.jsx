#targetengine main
// Panelcraft's template builder: makes the empty one-page document of a wall-art print and
// saves it.
// Input:  "Tolva_gData_Panelcraft", a header  var gData = { key:value, ... };  with
//         rootDataPath, templateType ("wall_art_photo_print"), wallArtLocaleName,
//         wallArtSizeCode, materialTypeCode, localeName, localeArtSizeName,
//         localePaperTypeName, kvrnVersion, pageWidth, pageHeight, bleed, safeAreaMargin (whole
//         points; width and height are the trimmed print), saveAsFilename, templateID,
//         openHidden, isResizing.
// Answer: the document saved at saveAsFilename and left open (in front unless openHidden):
//         one page of the print's size, the bleed on every side, margins at the safe area, a
//         "Photo" frame over page and bleed for the picture, a non-printing "Safe area" guide.
//         "Tolva_scriptArgLogList", its log lines (TAB-separated). Marker swatches are named
//         with "~!Tolva"; the plug-in removes them.
(function () {
    var logLines = [];
    function log(text) { logLines.push(String(text)); }
    function finish() { app.scriptArgs.set("Tolva_scriptArgLogList", logLines.join("\t")); }

    function wholePoints(value, name) {
        if (typeof value !== "number" || !isFinite(value) || value !== Math.round(value)) {
            throw new Error(name + " is not a whole number of points");
        }
        return value;
    }

    try {
        var header = app.scriptArgs.get("Tolva_gData_Panelcraft");
        if (!header) throw new Error("no data header");
        var gData;
        eval(header);
        var g = gData;
        if (!g) throw new Error("the data header does not set gData");
        if (g.templateType !== "wall_art_photo_print") throw new Error("unknown template type " + g.templateType);
        var w = wholePoints(g.pageWidth, "pageWidth");
        var h = wholePoints(g.pageHeight, "pageHeight");
        var bleed = wholePoints(g.bleed, "bleed");
        var safe = wholePoints(g.safeAreaMargin, "safeAreaMargin");
        if (w <= 0 || h <= 0 || bleed < 0 || safe < 0 || 2 * safe >= Math.min(w, h)) {
            throw new Error("the print's size does not make a page: " + w + " x " + h + " pt, safe area " + safe + " pt");
        }
        if (!g.saveAsFilename) throw new Error("no file to save the template as");

        var doc = app.documents.add(!g.openHidden);
        var p = doc.documentPreferences;
        p.pageWidth = w;
        p.pageHeight = h;
        p.pagesPerDocument = 1;
        p.documentBleedTopOffset = bleed;
        p.documentBleedInsideOrLeftOffset = bleed;
        p.documentBleedBottomOffset = bleed;
        p.documentBleedOutsideOrRightOffset = bleed;
        var m = doc.marginPreferences;
        m.top = safe;
        m.left = safe;
        m.bottom = safe;
        m.right = safe;

        var page = doc.pages[0];
        var safeMark = doc.swatches.add({ name: "~!Tolva Safe area", space: ColorSpace.CMYK, colorValue: [0, 0, 100, 0] });
        doc.swatches.add({ name: "~!Tolva Bleed", space: ColorSpace.CMYK, colorValue: [0, 100, 0, 0] });
        page.rectangles.add({ geometricBounds: [-bleed, -bleed, h + bleed, w + bleed], name: "Photo", label: "photo" });
        page.rectangles.add({ geometricBounds: [safe, safe, h - safe, w - safe], name: "Safe area", label: "safe",
                              strokeColor: safeMark.name, strokeWeight: 0.5, nonprinting: true });

        var words = doc.metadataPreferences.keywords || [];
        words.push("kvrnTID:" + g.templateID);
        doc.metadataPreferences.keywords = words;
        doc.metadataPreferences.documentTitle = g.localeArtSizeName;
        doc.insertLabel("productCodes", g.materialTypeCode + "/" + g.wallArtSizeCode);
        doc.insertLabel("kvrnVersion", g.kvrnVersion);
        doc.save(new File(g.saveAsFilename));
        log("scrvrn.jsx: " + g.templateType + " " + w + " x " + h + " pt, bleed " + bleed + " pt, safe area " + safe +
            " pt (" + g.localePaperTypeName + ", " + g.localeArtSizeName + ")");
    } catch (e) {
        log("scrvrn.jsx: " + (e && e.message ? e.message : String(e)));
        finish();
        throw e;
    }
    finish();
})();
