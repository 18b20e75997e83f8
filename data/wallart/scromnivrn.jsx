#targetengine main
// Panelcraft's preflight and export: checks the linked document of a wall-art print against
// the print and the resolution limits, then writes the print's JPEG and an XML report.
// Input:  "Tolva_gData_Panelcraft", a header  var gData = { key:value, ... }  with
//         rootDataPath, templateFullPath, wallArtTitle, localeName, pageWidth, pageHeight,
//         bleed, safeAreaMargin (whole points), minWarningResolution, minOKResolution (pixels
//         per inch of the placed pictures), xmlExportPath, jpegExportPath, jpegID,
//         versWallArtPlugin, versOS, versID.
// Checks: one page of pageWidth x pageHeight points (rounded), the bleed on every side, at
//         least one placed picture, every picture's file present, every picture at least
//         minWarningResolution ppi. A picture below minOKResolution ppi asks the user whether
//         to export anyway.
// Answer: "Tolva_scriptResult" empty when nothing stops the upload, else the findings that
//         stop it (one per line); the JPEG at jpegExportPath (page and bleed, at the
//         resolution of Resources/Tolva_JPEG_Export.txt) and the report at xmlExportPath only
//         when the print may be uploaded; neither when the user declines the export. A JPEG or
//         report that cannot be written ends the run with an error, "Tolva_scriptResult" then
//         "%LOCALIZED%" and the message for the user (the file and the system's reason).
//         "Tolva_scriptArgLogList", the log lines (TAB-separated).
(function () {
    var logLines = [];
    function log(text) { logLines.push(String(text)); }
    function finish() { app.scriptArgs.set("Tolva_scriptArgLogList", logLines.join("\t")); }

    function readSettings(root) {
        var settings = { resolution: 0, quality: "maximum" };
        var f = new File(root + "/Resources/Tolva_JPEG_Export.txt");
        if (!f.exists) return settings;
        f.open("r");
        var lines = f.read().split(/\r\n|\r|\n/);
        f.close();
        for (var i = 0; i < lines.length; i++) {
            if (lines[i].charAt(0) === "#") continue;
            var c = lines[i].split("\t");
            if (c.length < 2) continue;
            if (c[0] === "resolution") settings.resolution = Number(c[1]);
            if (c[0] === "quality") settings.quality = c[1];
        }
        return settings;
    }

    function qualityOf(name) {
        switch (String(name).toLowerCase()) {
            case "low": return JPEGOptionsQuality.LOW;
            case "medium": return JPEGOptionsQuality.MEDIUM;
            case "high": return JPEGOptionsQuality.HIGH;
            default: return JPEGOptionsQuality.MAXIMUM;
        }
    }

    function xml(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
            .replace(/"/g, "&quot;").replace(/'/g, "&apos;");
    }

    function attrs(pairs) {
        var out = "";
        for (var k in pairs) if (pairs.hasOwnProperty(k)) out += " " + k + "=\"" + xml(pairs[k]) + "\"";
        return out;
    }

    function sameNumber(a, b) { return Math.round(a) === Math.round(b); }

    function messageOf(e) { return e && e.message ? e.message : String(e); }

    // A file that cannot be written ends the run: the user is told which and why.
    function notWritten(text) {
        app.scriptArgs.set("Tolva_scriptResult", "%LOCALIZED%" + text);
        throw new Error(text);
    }

    try {
        var header = app.scriptArgs.get("Tolva_gData_Panelcraft");
        if (!header) throw new Error("no data header");
        var gData;
        eval(header);
        var g = gData;
        if (!g) throw new Error("the data header does not set gData");
        if (!g.jpegExportPath || !g.xmlExportPath) throw new Error("no output files named");

        var doc = app.activeDocument;
        if (!doc || !doc.isValid || String(doc.fullName.fsName) !== String(g.templateFullPath)) {
            doc = app.open(new File(g.templateFullPath));
        }

        var blocking = [];
        var warnings = [];
        var pictures = [];
        var pages = doc.pages;
        if (pages.length !== 1) {
            blocking.push("The document has " + pages.length + " pages; a wall-art print has one page.");
        }
        var page = pages[0];
        if (!sameNumber(page.width, g.pageWidth) || !sameNumber(page.height, g.pageHeight)) {
            blocking.push("The page is " + page.width + " x " + page.height + " pt; this print needs " + g.pageWidth +
                          " x " + g.pageHeight + " pt.");
        }
        var p = doc.documentPreferences;
        var bleeds = [p.documentBleedTopOffset, p.documentBleedInsideOrLeftOffset, p.documentBleedBottomOffset,
                      p.documentBleedOutsideOrRightOffset];
        for (var b = 0; b < bleeds.length; b++) {
            if (!sameNumber(bleeds[b], g.bleed)) {
                blocking.push("The document's bleed is " + bleeds.join(", ") + " pt; this print needs " + g.bleed +
                              " pt on every side.");
                break;
            }
        }
        for (var n = 0; n < pages.length; n++) {
            var items = pages[n].allPageItems;
            for (var i = 0; i < items.length; i++) {
                var graphics = items[i].graphics;
                for (var k = 0; k < graphics.length; k++) {
                    var gr = graphics[k];
                    var ppi = gr.effectivePpi;
                    var least = Math.min(ppi[0], ppi[1]);
                    var link = gr.itemLink;
                    var status = "ok";
                    if (!new File(link.filePath).exists) {
                        status = "missing";
                        blocking.push("The picture " + link.name + " is missing.");
                    } else if (least < g.minWarningResolution) {
                        status = "too low";
                        blocking.push("The picture " + link.name + " prints at " + Math.floor(least) + " ppi; at least " +
                                      g.minWarningResolution + " ppi are needed.");
                    } else if (least < g.minOKResolution) {
                        status = "low";
                        warnings.push("The picture " + link.name + " prints at " + Math.floor(least) + " ppi; " +
                                      g.minOKResolution + " ppi or more print best.");
                    }
                    pictures.push({ name: link.name, path: link.filePath, ppi: Math.floor(least),
                                    pixels: gr.pixelSize.join(" x "), status: status });
                }
            }
        }
        if (pictures.length === 0) blocking.push("There is no picture on the page.");

        for (var f = 0; f < blocking.length; f++) log("scromnivrn.jsx: " + blocking[f]);
        for (var v = 0; v < warnings.length; v++) log("scromnivrn.jsx: warning: " + warnings[v]);
        if (blocking.length > 0) {
            app.scriptArgs.set("Tolva_scriptResult", blocking.join("\n"));
            finish();
            return;
        }
        if (warnings.length > 0) {
            var answer = app.askUser(warnings.join("\n") + "\n\nExport the print anyway?", ["Export", "Cancel"],
                                     "Panelcraft preflight", 1);
            if (answer !== 0) {
                log("scromnivrn.jsx: the user did not export the print.");
                finish();
                return;
            }
        }

        var settings = readSettings(g.rootDataPath);
        var resolution = settings.resolution > 0 ? settings.resolution : g.minOKResolution;
        var jp = app.jpegExportPreferences;
        jp.exportResolution = resolution;
        jp.jpegQuality = qualityOf(settings.quality);
        jp.jpegExportRange = ExportRangeOrAllPages.EXPORT_ALL;
        jp.useDocumentBleeds = true;
        try {
            doc.exportFile(ExportFormat.JPG, new File(g.jpegExportPath));
        } catch (e) {
            notWritten("The JPEG could not be written: " + messageOf(e));
        }
        var pixelW = Math.round((g.pageWidth + 2 * g.bleed) * resolution / 72);
        var pixelH = Math.round((g.pageHeight + 2 * g.bleed) * resolution / 72);
        log("scromnivrn.jsx: JPEG " + pixelW + " x " + pixelH + " px at " + resolution + " ppi.");

        var report = [];
        report.push("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        report.push("<preflightReport" + attrs({ jpegID: g.jpegID, result: warnings.length ? "warning" : "ok" }) + ">");
        report.push("  <versions" + attrs({ plugin: g.versWallArtPlugin, os: g.versOS, host: g.versID }) + "/>");
        report.push("  <document" + attrs({ path: g.templateFullPath, title: g.wallArtTitle, locale: g.localeName }) + "/>");
        report.push("  <print" + attrs({ width: g.pageWidth, height: g.pageHeight, bleed: g.bleed,
                                         safeArea: g.safeAreaMargin }) + "/>");
        report.push("  <jpeg" + attrs({ resolution: resolution, width: pixelW, height: pixelH }) + "/>");
        report.push("  <pictures" + attrs({ minWarningResolution: g.minWarningResolution,
                                            minOKResolution: g.minOKResolution }) + ">");
        for (var q = 0; q < pictures.length; q++) {
            report.push("    <picture" + attrs({ name: pictures[q].name, ppi: pictures[q].ppi, pixels: pictures[q].pixels,
                                                 status: pictures[q].status }) + "/>");
        }
        report.push("  </pictures>");
        for (var w = 0; w < warnings.length; w++) report.push("  <warning>" + xml(warnings[w]) + "</warning>");
        report.push("</preflightReport>");
        var out = new File(g.xmlExportPath);
        var why = "cannot write " + g.xmlExportPath;
        if (!out.open("w")) notWritten("The preflight report could not be written: " + (out.error || why));
        out.write(report.join("\n") + "\n");
        if (!out.close()) notWritten("The preflight report could not be written: " + (out.error || why));
    } catch (e) {
        log("scromnivrn.jsx: " + messageOf(e));
        finish();
        throw e;
    }
    finish();
})();
