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
// Nothing is answered when the product's paper is not in PaperThickness.txt.
(function () {
    // PaperThickness.txt gives the thickness of one leaf (two pages) in micrometres.
    var POINTS_PER_MICROMETRE = 72 / 25400;
    // What the cover adds to the text block: the cover board or stock around the spine, in
    // millimetres, by cover type.
    var COVER_ALLOWANCE_MM = { softcover: 0.5, imagewrap: 6.0, dustjacket: 6.0 };
    var DEFAULT_ALLOWANCE_MM = 0.5;
    // A cover still fits when the spine is off by at most this much (1/16 inch).
    var SPINE_TOLERANCE_PT = 4.5;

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

    function leaves(pages) { return Math.ceil(Math.max(pages, 0) / 2); }

    function spineWidth(pages, thicknessUm, cover) {
        var mm = COVER_ALLOWANCE_MM.hasOwnProperty(cover) ? COVER_ALLOWANCE_MM[cover] : DEFAULT_ALLOWANCE_MM;
        return leaves(pages) * thicknessUm * POINTS_PER_MICROMETRE + mm * 72 / 25.4;
    }

    try {
        eval(app.scriptArgs.get("Tolva_SpineWidthCalc_gData"));
        var thickness = paperThickness(gData.rootDataPath, gData.paperTypeCode);
        if (thickness > 0) {
            var pages = Number(gData.pageCount);
            var width = spineWidth(pages, thickness, gData.coverTypeCode);
            // Leaves that may come or go before the spine leaves the tolerance.
            var spare = Math.floor(SPINE_TOLERANCE_PT / (thickness * POINTS_PER_MICROMETRE) + 1e-9);
            var low = 2 * Math.max(leaves(pages) - spare, 0);
            var high = 2 * (leaves(pages) + spare);
            var minCount = Number(gData.minPageCount), maxCount = Number(gData.maxPageCount);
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
