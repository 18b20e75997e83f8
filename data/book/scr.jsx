#targetengine main
// Leafcraft's template builder: makes the empty pages or cover document of a product and
// saves it.
// Input:  "Tolva_gData_Plansmith", a header  var gData = { key:value, ... };  with
//         rootDataPath, templateType ("pages", "cover" or "ebook"), bookSizeCode,
//         coverTypeCode, paperTypeCode, pageCount, userPageCountModVal, mfgPageCountModVal,
//         localeName, localePageSizeName, localePaperTypeName, localeCoverTypeName, pgxVersion,
//         saveAsFilename, templateID, openHidden, isResizing, isTrade.
// Sizes:  CoverInfo/<size>.txt, the row of the cover and paper codes: page width and height
//         (columns 5, 6), bleed top, left, bottom, right (7-10), cover panel width and height
//         (11, 12), cover bleed (14), smallest spine width (17), all in points;
//         PaperThickness.txt: the paper's leaf thickness in micrometres.
// Answer: the document saved at saveAsFilename and left open (without a window when
//         openHidden); "Tolva_PlansmithScript_Log", its log text. Marker swatches are named
//         with "~!Tolva"; the plug-in removes them.
(function () {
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
            if (c[0] === g.paperTypeCode) return Number(c[1]);
        }
        return 0;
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
            var leaves = Math.ceil(g.pageCount / 2);
            var spine = Math.max(num(17), Math.round(leaves * paperThickness(g) / 25400 * 72 * 100) / 100);
            var panelW = num(11), panelH = num(12), coverBleed = num(14);
            var width = panelW * 2 + spine;
            doc = newDocument(!g.openHidden, width, panelH, 1, [coverBleed, coverBleed, coverBleed, coverBleed]);
            var spineMark = addMarker(doc, "Spine", [0, 100, 0, 0]);
            addMarker(doc, "Guide", [100, 0, 0, 0]);
            var page = doc.pages[0];
            page.rectangles.add({ geometricBounds: [0, panelW, panelH, panelW + spine], name: "Spine",
                                  label: "spine", strokeColor: spineMark.name, strokeWeight: 0.5 });
            page.rectangles.add({ geometricBounds: [0, 0, panelH, panelW], name: "Back cover", label: "back" });
            page.rectangles.add({ geometricBounds: [0, panelW + spine, panelH, width], name: "Front cover",
                                  label: "front" });
            doc.insertLabel("spineWidth", String(spine));
            log("cover " + width + " x " + panelH + " pt, spine " + spine + " pt");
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
