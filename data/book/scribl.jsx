#targetengine main
// Leafcraft's cover bounds: the size of the cover spread a book needs.
// Input:  the global gDataForCoverBoundsCalc = { rootDataPath, bookSizeCode, coverTypeCode,
//         paperTypeCode, pageCount, pgxVersion, localeName }, set by the text that runs this
//         script.
// Answer, in points: "Tolva_spineWidthRequired", the spine width; "Tolva_coverWidthRequired",
//         the back and front trims with the spine between them and the bleed at both outer
//         edges; "Tolva_coverheightRequired", the trim height with the bleed at top and bottom;
//         "Tolva_scriptArgLogList", log texts separated by TAB.
// CoverInfo/<size>.txt gives, per cover and paper, the trim width and height (fields 5 and
// 6) and the bleed at the top, bottom, left and right edges (fields 7 to 10).
// A run that cannot work out all three answers ends with an error and answers nothing.
(function () {
    var POINTS_PER_MICROMETRE = 72 / 25400;
    var COVER_ALLOWANCE_MM = { softcover: 0.5, imagewrap: 6.0, dustjacket: 6.0 };
    var DEFAULT_ALLOWANCE_MM = 0.5;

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

    function number(text, what) {
        var v = parseFloat(text);
        if (!isFinite(v) || v < 0) throw new Error(what + " is not a size: \"" + text + "\"");
        return v;
    }

    function spineWidth(pages, thicknessUm, cover) {
        var mm = COVER_ALLOWANCE_MM.hasOwnProperty(cover) ? COVER_ALLOWANCE_MM[cover] : DEFAULT_ALLOWANCE_MM;
        return Math.ceil(Math.max(pages, 0) / 2) * thicknessUm * POINTS_PER_MICROMETRE + mm * 72 / 25.4;
    }

    try {
        var d = gDataForCoverBoundsCalc;
        var root = d.rootDataPath;
        var thickness = -1;
        var papers = readTable(joinPath(root, "PaperThickness.txt"));
        for (var i = 0; i < papers.length; i++)
            if (papers[i][0] === d.paperTypeCode) thickness = number(papers[i][1], "paper thickness");
        if (!(thickness > 0)) throw new Error("no thickness for paper \"" + d.paperTypeCode + "\"");

        var rows = readTable(joinPath(joinPath(root, "CoverInfo"), d.bookSizeCode + ".txt"));
        var row = null;
        for (var r = 0; r < rows.length && !row; r++)
            if (rows[r][0] === d.coverTypeCode && rows[r][4] === d.paperTypeCode) row = rows[r];
        if (!row) throw new Error("no cover row for " + d.bookSizeCode + ", " + d.coverTypeCode + ", " + d.paperTypeCode);

        var trimWidth = number(row[5], "trim width"), trimHeight = number(row[6], "trim height");
        var top = number(row[7], "top bleed"), bottom = number(row[8], "bottom bleed");
        var left = number(row[9], "left bleed"), right = number(row[10], "right bleed");
        var spine = spineWidth(Number(d.pageCount), thickness, d.coverTypeCode);
        var width = left + trimWidth + spine + trimWidth + right;
        var height = top + trimHeight + bottom;

        app.scriptArgs.set("Tolva_spineWidthRequired", spine.toFixed(3));
        app.scriptArgs.set("Tolva_coverWidthRequired", width.toFixed(3));
        app.scriptArgs.set("Tolva_coverheightRequired", height.toFixed(3));
        log("cover " + width.toFixed(3) + " x " + height.toFixed(3) + " pt, spine " + spine.toFixed(3) + " pt.");
    } catch (e) {
        log("failed: " + e.toString());
        finish();
        throw e;
    }
    finish();
})();
