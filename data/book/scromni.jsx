#targetengine main
// Leafcraft's preflight script: checks the project's documents against the product.
// Input:  "Tolva_gData_preflight", a header of statements:
//           var gIsEBook = false;
//           var gQuickPreflightTarget = "pages" | "cover" | "";
//           var gFileToBeLinked = "<path of the document of a quick run>";
//           var gIsTradeBook = true | false;
//           var gDataGuts = { rootDataPath, bookSizeCode, coverTypeCode, paperTypeCode,
//                             projectDefinedPageCount, minPageCount, maxPageCount,
//                             minSpinePageCount, maxSpinePageCount, localeName,
//                             localePageSizeName, localePaperTypeName, localeCoverTypeName,
//                             pgxVersion, documentFullPath, PDFExportFilePath, iccProfileName,
//                             PDFExportPresetName, minColorGrayRes, minBitmapRes,
//                             userPageCountModVal, mfgPageCountModVal };
//           var gDataCover = { documentFullPath, PDFExportFilePath, minimumGlueArea,
//                              maximumBleeedIntoGlueArea, addISBN, addLogo, };
// The target selects the form: "pages" or "cover" is the quick form (one document, no
// export), the empty target the full form (both documents, PDF export).
//
// Quick form. Examines the document gFileToBeLinked (opened by the plug-in) and answers:
//   "Tolva_resizePagesBool", "Tolva_resizePagesLargeDiffBool"   (pages) and
//   "Tolva_resizeCoverBool", "Tolva_resizeCoverLargeDiffBool"   (cover): "t" when a page is
//       not the product's size (more than half a point off), large when a side is more
//       than a fifth off or the orientation differs;
//   "Tolva_spineAreaInTemplateInvalid" (cover): "t" when the cover's spine frame (label
//       "spine") is not as wide as the project's page count needs;
//   "Tolva_hasISBNPlaceholder" (cover): "t" when a frame is labelled "isbn" or named "ISBN";
//   "Tolva_gutPageCount" (pages): the document's page count;
//   "Tolva_projectAndDocPagecountMismatch" (pages): set only when the document's page count
//       differs from projectDefinedPageCount (left alone otherwise);
//   "Tolva_requiredCoverWidth", "Tolva_requiredCoverHeight" (cover): the cover size the
//       product needs, in points.
// Sizes are those the template builder (scr.jsx) gives: CoverInfo/<size>.txt, the row of the
// cover and paper codes: page width and height (columns 5, 6), cover panel width and height
// (11, 12), smallest spine width (17); the spine grows by PaperThickness.txt micrometres per
// leaf.
//
// Both forms answer "Tolva_scriptResult" (empty when the check ran; otherwise why not) and
// "Tolva_scriptArgLogList" (log texts separated by TAB).
(function () {
    var TOLERANCE_PT = 0.5;
    var LARGE_DIFF = 0.2;

    var logList = [];
    function log(text) { logList.push("scromni.jsx: " + String(text).replace(/[\t\r\n]+/g, " ")); }
    function setArg(name, value) { app.scriptArgs.set(name, String(value)); }
    function flag(b) { return b ? "t" : "f"; }

    // --- Helpers of both forms ----------------------------------------------------------
    function joinPath(folder, name) {
        folder = String(folder);
        return folder.charAt(folder.length - 1) === "/" ? folder + name : folder + "/" + name;
    }

    function readTable(path) {
        var f = new File(path);
        if (!f.exists || !f.open("r")) throw new Error("cannot read " + path);
        var rows = [];
        while (!f.eof) {
            var line = f.readln();
            if (line.replace(/\s+/g, "") === "") continue;
            rows.push(line.split("\t"));
        }
        f.close();
        return rows;
    }

    function sizeOf(text, what) {
        var v = parseFloat(text);
        if (!isFinite(v) || v < 0) throw new Error(what + " is not a size: \"" + text + "\"");
        return v;
    }

    // The product's sizes in points: page (trim) size, cover panel size, smallest spine.
    function productSizes(g) {
        var rows = readTable(joinPath(joinPath(g.rootDataPath, "CoverInfo"), g.bookSizeCode + ".txt"));
        for (var i = 0; i < rows.length; i++) {
            var c = rows[i];
            if (c.length > 17 && c[0] === g.coverTypeCode && c[4] === g.paperTypeCode) {
                return { pageWidth: sizeOf(c[5], "page width"), pageHeight: sizeOf(c[6], "page height"),
                         panelWidth: sizeOf(c[11], "cover panel width"),
                         panelHeight: sizeOf(c[12], "cover panel height"),
                         minSpine: sizeOf(c[17], "smallest spine width") };
            }
        }
        throw new Error("no product row for " + g.bookSizeCode + " / " + g.coverTypeCode + " / " + g.paperTypeCode);
    }

    function paperThickness(g) {
        var rows = readTable(joinPath(g.rootDataPath, "PaperThickness.txt"));
        for (var i = 0; i < rows.length; i++)
            if (rows[i][0] === g.paperTypeCode) return sizeOf(rows[i][1], "paper thickness");
        throw new Error("no thickness for paper \"" + g.paperTypeCode + "\"");
    }

    // The spine a page count needs, as the template builder makes it.
    function spineWidth(g, sizes, pageCount) {
        var leaves = Math.ceil(Math.max(pageCount, 0) / 2);
        var grown = Math.round(leaves * paperThickness(g) / 25400 * 72 * 100) / 100;
        return Math.max(sizes.minSpine, grown);
    }

    function orientation(w, h) {
        if (Math.abs(w - h) <= TOLERANCE_PT) return 0;
        return w > h ? 1 : -1;
    }

    // How far a w x h page is from the wanted size: 0 fits, 1 needs resizing, 2 differs
    // so much that a new template is better.
    function sizeDifference(w, h, wantW, wantH) {
        if (Math.abs(w - wantW) <= TOLERANCE_PT && Math.abs(h - wantH) <= TOLERANCE_PT) return 0;
        if (orientation(w, h) !== orientation(wantW, wantH)) return 2;
        if (Math.abs(w - wantW) > wantW * LARGE_DIFF || Math.abs(h - wantH) > wantH * LARGE_DIFF) return 2;
        return 1;
    }

    // The largest difference of any page of doc.
    function documentDifference(doc, wantW, wantH) {
        var worst = 0;
        for (var i = 0; i < doc.pages.length; i++) {
            var p = doc.pages[i];
            worst = Math.max(worst, sizeDifference(p.width, p.height, wantW, wantH));
        }
        return worst;
    }

    function openDocument(path) {
        if (!path) throw new Error("no document was given");
        var f = new File(path);
        if (!f.exists) throw new Error("the document is missing: " + path);
        return app.open(f, false);
    }

    function findItems(doc, test) {
        var found = [];
        var items = doc.allPageItems;
        for (var i = 0; i < items.length; i++)
            if (test(items[i])) found.push(items[i]);
        return found;
    }

    // --- Quick form ---------------------------------------------------------------------
    function quickPages(g, doc, sizes) {
        var diff = documentDifference(doc, sizes.pageWidth, sizes.pageHeight);
        var count = doc.pages.length;
        setArg("Tolva_resizePagesBool", flag(diff > 0));
        setArg("Tolva_resizePagesLargeDiffBool", flag(diff > 1));
        setArg("Tolva_gutPageCount", count);
        var projectCount = Number(g.projectDefinedPageCount);
        if (count !== projectCount) {
            setArg("Tolva_projectAndDocPagecountMismatch",
                   "The pages document has " + count + " pages, the project " + projectCount + ".");
        }
        log("pages: " + count + " pages, size check " + ["fits", "resize", "new template"][diff] + " (product " +
            sizes.pageWidth + " x " + sizes.pageHeight + " pt).");
    }

    function quickCover(g, doc, sizes) {
        var spine = spineWidth(g, sizes, Number(g.projectDefinedPageCount));
        var wantW = sizes.panelWidth * 2 + spine, wantH = sizes.panelHeight;
        var diff = documentDifference(doc, wantW, wantH);
        var spineInvalid = false;
        var spines = findItems(doc, function (it) { return it.label === "spine"; });
        for (var i = 0; i < spines.length; i++) {
            var b = spines[i].geometricBounds;
            if (Math.abs((b[3] - b[1]) - spine) > TOLERANCE_PT) spineInvalid = true;
        }
        var isbn = findItems(doc, function (it) { return it.label === "isbn" || it.name === "ISBN"; });
        setArg("Tolva_resizeCoverBool", flag(diff > 0));
        setArg("Tolva_resizeCoverLargeDiffBool", flag(diff > 1));
        setArg("Tolva_spineAreaInTemplateInvalid", flag(spineInvalid));
        setArg("Tolva_hasISBNPlaceholder", flag(isbn.length > 0));
        setArg("Tolva_requiredCoverWidth", wantW);
        setArg("Tolva_requiredCoverHeight", wantH);
        log("cover: size check " + ["fits", "resize", "new template"][diff] + " (product " + wantW + " x " + wantH +
            " pt, spine " + spine + " pt)" + (spineInvalid ? ", spine frame does not fit" : "") +
            (isbn.length ? ", ISBN area present" : "") + ".");
    }

    function quickPreflight(target, path, g) {
        var doc = openDocument(path);
        var sizes = productSizes(g);
        if (target === "pages")
            quickPages(g, doc, sizes);
        else
            quickCover(g, doc, sizes);
    }

    // --- Full form ----------------------------------------------------------------------
    function fullPreflight(gIsTradeBook, guts, cover) {
        throw new Error("the full preflight is not part of this data folder");
    }

    // --- Run ----------------------------------------------------------------------------
    var result = "";
    try {
        var header = app.scriptArgs.get("Tolva_gData_preflight");
        if (!header) throw new Error("no data header");
        var gIsEBook, gQuickPreflightTarget, gFileToBeLinked, gIsTradeBook, gDataGuts, gDataCover;
        eval(header);
        if (!gDataGuts) throw new Error("the data header has no gDataGuts");
        if (gQuickPreflightTarget === "pages" || gQuickPreflightTarget === "cover")
            quickPreflight(gQuickPreflightTarget, gFileToBeLinked, gDataGuts);
        else if (!gQuickPreflightTarget)
            fullPreflight(gIsTradeBook, gDataGuts, gDataCover);
        else
            throw new Error("unknown target \"" + gQuickPreflightTarget + "\"");
    } catch (e) {
        result = e && e.message ? e.message : String(e);
        log(result);
    }
    setArg("Tolva_scriptResult", result);
    setArg("Tolva_scriptArgLogList", logList.join("\t"));
})();
