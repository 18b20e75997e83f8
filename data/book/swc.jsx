#targetengine main
// Leafcraft's spine width calculation.
// Input:  "Tolva_SpineWidthCalc_gData", a header of the form  var gData = { key:value, ... };
//         with rootDataPath, templateType, bookSizeCode, paperTypeCode, coverTypeCode,
//         pageCount, minPageCount and maxPageCount.
// Answer: "Tolva_SpineWidth", the spine width of a book of pageCount pages, in points;
//         "Tolva_MinPagesForSpine" and "Tolva_MaxPagesForSpine", the smallest and largest
//         page counts (within minPageCount..maxPageCount) whose spine differs from that width
//         by no more than the printer's spine tolerance, so that a cover made for pageCount
//         still fits them;
//         "Tolva_scriptArgLogList", log texts separated by TAB.
// Nothing is answered when the product's paper is not in PaperThickness.txt or its cover and
// paper have no row in CoverInfo/<size>.txt.
(function () {
    // The cover rule of every book script, written down here once.
    //   Spine: the book's leaves (two pages each; an odd last page takes a leaf of its own) at
    //     the paper's leaf thickness (PaperThickness.txt, micrometres), plus the cover stock of
    //     the cover type (COVER_STOCK_MM), but never less than the product's smallest spine
    //     width (CoverInfo field 17).
    //   Cover page: back panel, spine and front panel side by side (panel width: field 11),
    //     the panel height high (field 12); the cover bleed (field 14) on every side.
    //   The cover's size is that page with its bleed: what the cover bounds script
    //     (scribl.jsx) answers, what the template builder (scr.jsx) makes and what the full
    //     preflight (scromni.jsx) measures.
    //   A cover fits a book when its width and its height are each within 1/16 inch
    //     (COVER_TOLERANCE_PT) of the book's. The panels do not change with the page count, so
    //     page counts whose spines lie within that tolerance of each other share a cover.
    // All sizes in points. scr.jsx, scrres.jsx, scribl.jsx and scromni.jsx carry the block
    // below word for word (each script is signed and runs alone); a test compares the copies.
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

    var logList = [];
    function log(text) {
        logList.push("swc.jsx: " + String(text).replace(/[\t\r\n]+/g, " "));
    }

    function joinPath(folder, name) {
        folder = String(folder);
        return folder.charAt(folder.length - 1) === "/" ? folder + name : folder + "/" + name;
    }

    // The rows of a tab-separated table as arrays of fields; null when it cannot be read.
    function readTable(path) {
        var f = new File(path);
        if (!f.open("r")) return null;
        var rows = [];
        while (!f.eof) {
            var line = f.readln();
            if (line.replace(/\s+/g, "") === "") continue;
            rows.push(line.split("\t"));
        }
        f.close();
        return rows;
    }

    function paperThickness(root, paper) {
        var rows = readTable(joinPath(root, "PaperThickness.txt"));
        if (!rows) {
            log("PaperThickness.txt could not be read.");
            return -1;
        }
        for (var i = 0; i < rows.length; i++) {
            if (rows[i][0] === paper) {
                var t = parseFloat(rows[i][1]);
                return isFinite(t) && t > 0 ? t : -1;
            }
        }
        log("No thickness for paper \"" + paper + "\".");
        return -1;
    }

    // The product's CoverInfo row for its cover and paper; null when it cannot be read.
    function coverRow(root, size, cover, paper) {
        var rows = readTable(joinPath(joinPath(root, "CoverInfo"), size + ".txt"));
        if (!rows) {
            log("CoverInfo/" + size + ".txt could not be read.");
            return null;
        }
        for (var i = 0; i < rows.length; i++)
            if (rows[i][0] === cover && rows[i][4] === paper) return rows[i];
        log("No cover row for " + size + ", " + cover + ", " + paper + ".");
        return null;
    }

    try {
        eval(app.scriptArgs.get("Tolva_SpineWidthCalc_gData"));
        var thickness = paperThickness(gData.rootDataPath, gData.paperTypeCode);
        var row = thickness > 0 ? coverRow(gData.rootDataPath, gData.bookSizeCode, gData.coverTypeCode,
                                           gData.paperTypeCode) : null;
        if (row) {
            var pages = Number(gData.pageCount);
            var width = coverSpineWidth(row, thickness, pages);
            var fits = function (leaves) {
                return Math.abs(coverSpineWidth(row, thickness, 2 * leaves) - width) <= COVER_TOLERANCE_PT + 1e-9;
            };
            // The leaves that may come or go before the spine leaves the tolerance.
            var minCount = Number(gData.minPageCount), maxCount = Number(gData.maxPageCount);
            var lowLeaves = coverLeaves(pages), highLeaves = coverLeaves(pages);
            var lastLeaves = maxCount > 0 ? coverLeaves(maxCount) : 100000;
            while (lowLeaves > 0 && fits(lowLeaves - 1)) lowLeaves--;
            while (highLeaves < lastLeaves && fits(highLeaves + 1)) highLeaves++;
            var low = 2 * lowLeaves, high = 2 * highLeaves;
            if (minCount > 0) low = Math.max(low, minCount);
            if (maxCount > 0) high = Math.min(high, maxCount);
            app.scriptArgs.set("Tolva_SpineWidth", width.toFixed(3));
            app.scriptArgs.set("Tolva_MinPagesForSpine", String(low));
            app.scriptArgs.set("Tolva_MaxPagesForSpine", String(high));
            log("spine " + width.toFixed(3) + " pt for " + pages + " pages; a cover fits " + low + " to " + high + " pages.");
        }
    } catch (e) {
        log("failed: " + e.toString());
    }
    app.scriptArgs.set("Tolva_scriptArgLogList", logList.join("\t"));
})();
