#targetengine main
// Leafcraft's template builder: makes the empty pages or cover document of a product and
// saves it.
// Input:  "Tolva_gData_Plansmith", a header  var gData = { key:value, ... };  with
//         rootDataPath, templateType ("pages", "cover" or "ebook"), bookSizeCode,
//         coverTypeCode, paperTypeCode, pageCount, userPageCountModVal, mfgPageCountModVal,
//         localeName, localePageSizeName, localePaperTypeName, localeCoverTypeName, pgxVersion,
//         saveAsFilename, templateID, openHidden, isResizing, isTrade.
// Sizes:  CoverInfo/<size>.txt, the row of the cover and paper codes: page width and height
//         (columns 5, 6), bleed top, left, bottom, right (7-10), all in points, for the pages;
//         the cover by the cover rule (swc.jsx) from that row and PaperThickness.txt.
//         The guides it draws (the cover's spine frame and, when isTrade, the ISBN area on its
//         back panel) do not print.
// Answer: the document saved at saveAsFilename and left open (without a window when
//         openHidden); "Tolva_PlansmithScript_Log", its log text. Marker swatches are named
//         with "~!Tolva"; the plug-in removes them.
(function () {
    // The cover rule, written down in swc.jsx; this block is the same in every book script.
    // ==== cover rule: begin (the same in scr.jsx, scrres.jsx, swc.jsx, scribl.jsx, scromni.jsx) ====
    var COVER_POINTS_PER_MICROMETRE = 72 / 25400;
    var COVER_STOCK_MM = { softcover: 0.5, imagewrap: 6.0, dustjacket: 6.0 };
    var COVER_STOCK_OTHER_MM = 0.5;
    var COVER_TOLERANCE_PT = 72 / 16;

    function coverNumber(text, what) {
        var v = parseFloat(text);
        if (!isFinite(v) || v < 0) throw new Error(what + " is not a size: \"" + text + "\"");
        return v;
    }

    function coverLeaves(pageCount) { return Math.ceil(Math.max(Number(pageCount) || 0, 0) / 2); }

    function coverSpineWidth(row, thicknessUm, pageCount) {
        var stock = COVER_STOCK_MM.hasOwnProperty(row[0]) ? COVER_STOCK_MM[row[0]] : COVER_STOCK_OTHER_MM;
        var grown = coverLeaves(pageCount) * thicknessUm * COVER_POINTS_PER_MICROMETRE + stock * 72 / 25.4;
        return Math.round(Math.max(coverNumber(row[17], "smallest spine width"), grown) * 1000) / 1000;
    }

    function coverWithSpine(row, spine) {
        var panelWidth = coverNumber(row[11], "cover panel width");
        var panelHeight = coverNumber(row[12], "cover panel height");
        var bleed = coverNumber(row[14], "cover bleed");
        var pageWidth = panelWidth + spine + panelWidth;
        return { spine: spine, panelWidth: panelWidth, panelHeight: panelHeight, bleed: bleed,
                 pageWidth: pageWidth, pageHeight: panelHeight,
                 width: bleed + pageWidth + bleed, height: bleed + panelHeight + bleed };
    }

    function coverOf(row, thicknessUm, pageCount) {
        return coverWithSpine(row, coverSpineWidth(row, thicknessUm, pageCount));
    }

    function coverFits(width, height, wantWidth, wantHeight) {
        return Math.abs(width - wantWidth) <= COVER_TOLERANCE_PT + 1e-9 &&
               Math.abs(height - wantHeight) <= COVER_TOLERANCE_PT + 1e-9;
    }

    function coverText(cover) {
        return "cover " + cover.width.toFixed(3) + " x " + cover.height.toFixed(3) + " pt with its bleed, spine " +
               cover.spine.toFixed(3) + " pt";
    }
    // ==== cover rule: end ====

    var logLines = [];
    function log(text) { logLines.push(String(text)); }
    function finish() { app.scriptArgs.set("Tolva_PlansmithScript_Log", logLines.join("\n")); }

    function readLines(path) {
        var f = new File(path);
        if (!f.exists) throw new Error("missing data file " + path);
        f.open("r");
        var text = f.read();
        f.close();
        return text.split(/\r\n|\r|\n/);
    }

    function productRow(g) {
        var lines = readLines(g.rootDataPath + "/CoverInfo/" + g.bookSizeCode + ".txt");
        for (var i = 0; i < lines.length; i++) {
            var c = lines[i].split("\t");
            if (c.length > 17 && c[0] === g.coverTypeCode && c[4] === g.paperTypeCode) return c;
        }
        throw new Error("no product row for " + g.bookSizeCode + " / " + g.coverTypeCode + " / " + g.paperTypeCode);
    }

    function paperThickness(g) {
        var lines = readLines(g.rootDataPath + "/PaperThickness.txt");
        for (var i = 0; i < lines.length; i++) {
            var c = lines[i].split("\t");
            if (c[0] === g.paperTypeCode && coverNumber(c[1], "paper thickness") > 0) return Number(c[1]);
        }
        throw new Error("no thickness for paper \"" + g.paperTypeCode + "\"");
    }

    function newDocument(showing, w, h, pages, bleed) {
        var doc = app.documents.add(showing);
        var p = doc.documentPreferences;
        p.pageWidth = w;
        p.pageHeight = h;
        p.pagesPerDocument = pages;
        p.documentBleedTopOffset = bleed[0];
        p.documentBleedInsideOrLeftOffset = bleed[1];
        p.documentBleedBottomOffset = bleed[2];
        p.documentBleedOutsideOrRightOffset = bleed[3];
        return doc;
    }

    function addMarker(doc, name, values) {
        return doc.swatches.add({ name: "~!Tolva " + name, space: ColorSpace.CMYK, colorValue: values });
    }

    try {
        var header = app.scriptArgs.get("Tolva_gData_Plansmith");
        if (!header) throw new Error("no data header");
        var gData;
        eval(header);
        var g = gData;
        var row = productRow(g);
        var num = function (i) { return Number(row[i]); };
        var pageW = num(5), pageH = num(6);
        var bleed = [num(7), num(8), num(9), num(10)];
        var doc;
        if (g.templateType === "cover") {
            var cover = coverOf(row, paperThickness(g), g.pageCount);
            var panelW = cover.panelWidth, panelH = cover.panelHeight, spine = cover.spine;
            var width = cover.pageWidth, b = cover.bleed;
            doc = newDocument(!g.openHidden, width, panelH, 1, [b, b, b, b]);
            var spineMark = addMarker(doc, "Spine", [0, 100, 0, 0]);
            var guideMark = addMarker(doc, "Guide", [100, 0, 0, 0]);
            var page = doc.pages[0];
            page.rectangles.add({ geometricBounds: [0, panelW, panelH, panelW + spine], name: "Spine",
                                  label: "spine", strokeColor: spineMark.name, strokeWeight: 0.5,
                                  nonprinting: true });
            page.rectangles.add({ geometricBounds: [0, 0, panelH, panelW], name: "Back cover", label: "back" });
            page.rectangles.add({ geometricBounds: [0, panelW + spine, panelH, width], name: "Front cover",
                                  label: "front" });
            // A trade book always carries an ISBN: its area, 2 x 1 inch at the foot of the back panel
            // next to the spine, where scrres.jsx's "isbn" mode puts it, so that the preflight finds it.
            if (g.isTrade === true)
                page.rectangles.add({ geometricBounds: [panelH - 108, panelW - 180, panelH - 36, panelW - 36],
                                      name: "ISBN", label: "isbn", strokeColor: guideMark.name, strokeWeight: 0.5,
                                      nonprinting: true });
            doc.insertLabel("spineWidth", String(spine));
            log(coverText(cover) + ", page " + width + " x " + panelH + " pt");
        } else {
            var count = g.pageCount > 0 ? g.pageCount : 1;
            doc = newDocument(!g.openHidden, pageW, pageH, count, bleed);
            addMarker(doc, "Safe area", [0, 0, 100, 0]);
            log(g.templateType + " " + pageW + " x " + pageH + " pt, " + count + " pages");
        }
        var words = doc.metadataPreferences.keywords || [];
        words.push("lkfTID:" + g.templateID);
        doc.metadataPreferences.keywords = words;
        doc.metadataPreferences.documentTitle = g.localePageSizeName;
        doc.insertLabel("productCodes", [g.bookSizeCode, g.paperTypeCode, g.coverTypeCode].join("/"));
        doc.insertLabel("pgxVersion", g.pgxVersion);
        doc.save(new File(g.saveAsFilename));
    } catch (e) {
        log("scr.jsx: " + (e && e.message ? e.message : String(e)));
        finish();
        throw e;
    }
    finish();
})();
