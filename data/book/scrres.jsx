#targetengine main
// Leafcraft's resize script: fits a linked document to the product, with the help of a
// hidden template of the product's size built by the plug-in.
// Input:  "Tolva_resize_gData", a header  var gData = { key:value, ... };  with runMode,
//         localeName, rootDataPath, pluginName, pgxVersion, resizeDocFilePath,
//         templateFilePath, targetType, projBookSize, projBookSizeCode, projCoverTypeCode,
//         projPaperTypeCode, coverWidthPts, coverHeightPts, spineWidthPts (-1: not given),
//         resizeCreateNewTempl, resizeSpineInTemplate, isTrade.
// Modes:  "save frontmost"     saves the front (converted) document under a file the user
//                              chooses;
//         "pre-resize-link", "pre-resize-open", "pre-resize-upload"
//                              asks the user before a resize;
//         "pre-add-isbn-open"  asks the user before an ISBN area is added to the cover;
//         "resize"             saves the document as "<name> (resized).indd", its pages the
//                              template's size (a cover takes the given cover size when there
//                              is one);
//         "isbn"               adds the ISBN area to the cover's back panel and saves it as
//                              "<name> (ISBN).indd".
// Answer: "Tolva_resize_scriptResult": empty when done, "cancelled" when the user stopped,
//         else the error; "Tolva_resize_resizedFilePathURI": the new file ("resize", "isbn");
//         "Tolva_resize_scriptArgLogList": log texts separated by TAB.
(function () {
    var logList = [];
    function log(text) { logList.push(String(text).replace(/[\t\r\n]+/g, " ")); }
    function answer(result, path) {
        app.scriptArgs.set("Tolva_resize_scriptResult", result || "");
        if (path !== undefined) app.scriptArgs.set("Tolva_resize_resizedFilePathURI", path);
        app.scriptArgs.set("Tolva_resize_scriptArgLogList", logList.join("\t"));
    }

    var texts = {
        enUS: { resize: "The document does not fit the product. Resize it to the product's size?",
                isbn: "The cover has no area for the ISBN. Add one now?",
                go: "Continue", stop: "Cancel", title: "Leafcraft" },
        deDE: { resize: "Das Dokument passt nicht zum Produkt. Auf die Produktgröße anpassen?",
                isbn: "Der Umschlag hat keinen Bereich für die ISBN. Jetzt hinzufügen?",
                go: "Weiter", stop: "Abbrechen", title: "Leafcraft" }
    };

    function ask(g, which) {
        var t = texts[g.localeName] || texts.enUS;
        return app.askUser(t[which], [t.go, t.stop], t.title, 0) === 0;
    }

    // A free file name next to path: "<base> (<note>).indd", then " 2", " 3", ...
    function freeName(path, note) {
        var base = path.replace(/\.indd$/i, "");
        var candidate = base + " (" + note + ").indd";
        for (var n = 2; new File(candidate).exists; n++) candidate = base + " (" + note + " " + n + ").indd";
        return candidate;
    }

    function openDoc(path) {
        if (!path) throw new Error("no document was given");
        var f = new File(path);
        if (!f.exists) throw new Error("the document is missing: " + path);
        return app.open(f);
    }

    function resize(g) {
        var doc = openDoc(g.resizeDocFilePath);
        var w, h;
        if (g.targetType === "cover" && g.coverWidthPts > 0 && g.coverHeightPts > 0) {
            w = g.coverWidthPts;
            h = g.coverHeightPts;
        } else {
            if (!g.templateFilePath) throw new Error("no template was given");
            var tmpl = app.open(new File(g.templateFilePath), false);
            w = tmpl.documentPreferences.pageWidth;
            h = tmpl.documentPreferences.pageHeight;
        }
        doc.documentPreferences.pageWidth = w;
        doc.documentPreferences.pageHeight = h;
        var target = freeName(g.resizeDocFilePath, "resized");
        doc.save(new File(target));
        log(g.targetType + " resized to " + w + " x " + h + " pt: " + target);
        return target;
    }

    function addISBN(g) {
        var doc = openDoc(g.resizeDocFilePath);
        var page = doc.pages[0];
        var h = page.height, w = page.width;
        var spine = g.spineWidthPts > 0 ? g.spineWidthPts : 0;
        var back = (w - spine) / 2;
        page.rectangles.add({ geometricBounds: [h - 108, back - 180, h - 36, back - 36],
                              name: "ISBN", label: "isbn" });
        var target = freeName(g.resizeDocFilePath, "ISBN");
        doc.save(new File(target));
        log("ISBN area added: " + target);
        return target;
    }

    try {
        var header = app.scriptArgs.get("Tolva_resize_gData");
        if (!header) throw new Error("no data header");
        var gData;
        eval(header);
        var g = gData;
        switch (g.runMode) {
            case "save frontmost": {
                var front = app.activeDocument;
                var chosen = File.saveDialog("Save the converted document", front.name);
                if (!chosen) { answer("cancelled"); return; }
                front.save(chosen);
                answer("");
                return;
            }
            case "pre-resize-link":
            case "pre-resize-open":
            case "pre-resize-upload":
                answer(ask(g, "resize") ? "" : "cancelled");
                return;
            case "pre-add-isbn-open":
                answer(ask(g, "isbn") ? "" : "cancelled");
                return;
            case "resize":
                answer("", resize(g));
                return;
            case "isbn":
                answer("", addISBN(g));
                return;
            default:
                throw new Error("unknown run mode " + g.runMode);
        }
    } catch (e) {
        var msg = e && e.message ? e.message : String(e);
        log("scrres.jsx: " + msg);
        answer(msg);
    }
})();
