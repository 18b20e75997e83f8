#targetengine main
// Leafcraft's cover bounds: the size of the cover a book needs.
// Input:  the global gDataForCoverBoundsCalc = { rootDataPath, bookSizeCode, coverTypeCode,
//         paperTypeCode, pageCount, pgxVersion, localeName }, set by the text that runs this
//         script.
// Answer, in points: "Tolva_spineWidthRequired", the spine width; "Tolva_coverWidthRequired"
//         and "Tolva_coverheightRequired", the cover page with its bleed (back panel, spine and
//         front panel, and the cover bleed on every side), by the cover rule (swc.jsx);
//         "Tolva_scriptArgLogList", log texts separated by TAB.
// A run that cannot work out all three answers ends with an error and answers nothing.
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

    var logList = [];
    function log(text) {
        logList.push("scribl.jsx: " + String(text).replace(/[\t\r\n]+/g, " "));
    }
    function finish() {
        app.scriptArgs.set("Tolva_scriptArgLogList", logList.join("\t"));
    }

    function joinPath(folder, name) {
        folder = String(folder);
        return folder.charAt(folder.length - 1) === "/" ? folder + name : folder + "/" + name;
    }

    function readTable(path) {
        var f = new File(path);
        if (!f.open("r")) throw new Error("cannot read " + path);
        var rows = [];
        while (!f.eof) {
            var line = f.readln();
            if (line.replace(/\s+/g, "") === "") continue;
            rows.push(line.split("\t"));
        }
        f.close();
        return rows;
    }

    try {
        var d = gDataForCoverBoundsCalc;
        var root = d.rootDataPath;
        var thickness = -1;
        var papers = readTable(joinPath(root, "PaperThickness.txt"));
        for (var i = 0; i < papers.length; i++)
            if (papers[i][0] === d.paperTypeCode) thickness = coverNumber(papers[i][1], "paper thickness");
        if (!(thickness > 0)) throw new Error("no thickness for paper \"" + d.paperTypeCode + "\"");

        var rows = readTable(joinPath(joinPath(root, "CoverInfo"), d.bookSizeCode + ".txt"));
        var row = null;
        for (var r = 0; r < rows.length && !row; r++)
            if (rows[r][0] === d.coverTypeCode && rows[r][4] === d.paperTypeCode) row = rows[r];
        if (!row) throw new Error("no cover row for " + d.bookSizeCode + ", " + d.coverTypeCode + ", " + d.paperTypeCode);

        var cover = coverOf(row, thickness, Number(d.pageCount));

        app.scriptArgs.set("Tolva_spineWidthRequired", cover.spine.toFixed(3));
        app.scriptArgs.set("Tolva_coverWidthRequired", cover.width.toFixed(3));
        app.scriptArgs.set("Tolva_coverheightRequired", cover.height.toFixed(3));
        log(coverText(cover) + ".");
    } catch (e) {
        log("failed: " + e.toString());
        finish();
        throw e;
    }
    finish();
})();
